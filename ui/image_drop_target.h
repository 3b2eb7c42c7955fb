// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Dropping image files on the main window: the first file dropped becomes the
// chosen image, as if it had been picked in the file dialog. On the message
// field, dropped text is still inserted where it falls, as the field does by
// itself when nothing else accepts drops there. While the window refuses a
// new image, or the field is read-only, a drop is refused too.
#pragma once

#include <functional>

#include <wx/dnd.h>

class wxTextCtrl;

namespace lumenkeep::ui {

class ImageDropTarget : public wxDropTarget {
 public:
  // Whether the image was taken.
  using ChooseImage = std::function<bool(const wxString& path)>;

  // `textField`: the text control whose own text drops are kept, or null.
  explicit ImageDropTarget(ChooseImage choose, wxTextCtrl* textField = nullptr);

  // What a completed drop does, by kind; also the way to simulate one.
  bool DropFiles(const wxArrayString& files);
  bool DropText(wxCoord x, wxCoord y, const wxString& text);

  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

 private:
  ChooseImage choose_;
  wxTextCtrl* textField_;
  wxFileDataObject* files_;
  wxTextDataObject* text_;
};

}  // namespace lumenkeep::ui
