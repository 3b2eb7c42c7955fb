// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/frame_texts.h"

#include <wx/filename.h>

namespace lumenkeep::ui {
namespace {

const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");

}  // namespace

wxString ImageName(const wxString& path) { return wxFileName(path).GetFullName(); }

wxString WindowTitle(const wxString& path) {
  if (path.empty()) return "Lumenkeep";
  return ImageName(path) + wxString::FromUTF8(" \xE2\x80\x93 Lumenkeep");
}

wxString HiddenStatus(const wxString& path) { return "Message hidden in " + ImageName(path); }

wxString SealedStatus(const wxString& path) { return "Message sealed in " + ImageName(path); }

wxString SealedOverEarlierStatus(const wxString& path) {
  return SealedStatus(path) +
         "; the picture held an earlier message and keeps traces of it: a fresh copy of the original picture "
         "hides better";
}

wxString ReadStatus(const wxString& path) { return "Message read from " + ImageName(path); }

wxString HidingStatus(const wxString& path, bool sealed) {
  return (sealed ? "Sealing the message in " : "Hiding the message in ") + ImageName(path) + kEllipsis;
}

wxString ReadingStatus(const wxString& path) { return "Reading the message from " + ImageName(path) + kEllipsis; }

wxString ClosingStatus() { return "Closing once this command has finished" + kEllipsis; }

wxString ImageErrorDetail(const wxString& path, const wxString& reason) {
  if (reason.empty()) return path;
  return path + ": " + reason;
}

}  // namespace lumenkeep::ui
