// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/image_drop_target.h"

#include <wx/dataobj.h>
#include <wx/textctrl.h>

namespace lumenkeep::ui {

// Turns a drop into an image choice or a text insertion. OnData has the drag fill one composite
// data object, asks which format arrived and hands the content to DropFiles or DropText, whose
// answer decides the drag result. The composite owns both parts, so files_ and text_ only point
// into it.
ImageDropTarget::ImageDropTarget(ChooseImage choose, wxTextCtrl* textField)
    : choose_(std::move(choose)), textField_(textField), files_(new wxFileDataObject), text_(nullptr) {
  wxDataObjectComposite* accepted = new wxDataObjectComposite;
  accepted->Add(files_, true);
  if (textField_ != nullptr) {
    text_ = new wxTextDataObject;
    accepted->Add(text_);
  }
  SetDataObject(accepted);
}

bool ImageDropTarget::DropFiles(const wxArrayString& files) {
  if (files.empty()) return false;
  return choose_(files[0]);
}

bool ImageDropTarget::DropText(wxCoord x, wxCoord y, const wxString& text) {
  if (textField_ == nullptr || text.empty() || !textField_->IsEditable()) return false;
  long position = 0;
  // A point the control cannot place sends the text to the end.
  if (textField_->HitTest(wxPoint(x, y), &position) == wxTE_HT_UNKNOWN) position = textField_->GetLastPosition();
  textField_->SetInsertionPoint(position);
  // As typed: the field's change handler updates the counter.
  textField_->WriteText(text);
  return true;
}

wxDragResult ImageDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult suggested) {
  // Fills the composite, so it must come before the format and content are read.
  if (!GetData()) return wxDragNone;
  const wxDataObjectComposite* accepted = static_cast<const wxDataObjectComposite*>(GetDataObject());
  if (accepted->GetReceivedFormat() == wxDF_FILENAME) {
    // A copy whatever was suggested, so the source is not told to move the file.
    return DropFiles(files_->GetFilenames()) ? wxDragCopy : wxDragNone;
  }
  if (text_ != nullptr && DropText(x, y, text_->GetText())) return suggested;
  return wxDragNone;
}

}  // namespace lumenkeep::ui
