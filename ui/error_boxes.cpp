// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/error_boxes.h"

#include <wx/msgdlg.h>

namespace lumenkeep::ui {

void ShowError(const wxString& text, const wxString& detail) {
  wxMessageDialog box(nullptr, text, "Error", wxOK | wxICON_ERROR);
  if (!detail.empty()) box.SetExtendedMessage(detail);
  box.ShowModal();
}

void ShowMissingImage() { wxMessageBox("Please select an image", "Missing image", wxOK | wxICON_EXCLAMATION); }

std::optional<SecretBytes> BytesOrComplain(const wxString& text, const wxString& what) {
  std::optional<SecretBytes> bytes = ToLocaleBytes(text);
  if (!bytes) ShowError(what + " contains characters that this system's text encoding cannot represent.");
  return bytes;
}

std::optional<SecretBytes> PathBytesOrComplain(const wxString& path) {
  std::optional<SecretBytes> bytes = ToPathBytes(path);
  if (!bytes) ShowError("The image path contains characters that this system's text encoding cannot represent.");
  return bytes;
}

}  // namespace lumenkeep::ui
