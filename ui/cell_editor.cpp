// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/cell_editor.h"

#include <algorithm>

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "ui/accessibility.h"
#include "ui/text_conversion.h"

namespace lumenkeep::ui {

CellEditor::CellEditor(wxListCtrl* list, Done done) : list_(list), done_(std::move(done)) {
  // One field for every edit, owned by the list; shown only while editing.
  field_ = new wxTextCtrl(list_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  field_->Hide();
  field_->Bind(wxEVT_KEY_DOWN, &CellEditor::OnKey, this);
  field_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Finish(true); });
  field_->Bind(wxEVT_KILL_FOCUS, &CellEditor::OnFocusLost, this);
}

void CellEditor::Start(long row, int column) {
  Finish(true);
  if (row < 0 || row >= list_->GetItemCount()) return;
  list_->EnsureVisible(row);
  wxRect cell;
  if (!list_->GetSubItemRect(row, column, cell)) return;
  // The field is as tall as a text field must be, centred on the row.
  const int height = std::max(cell.height, field_->GetBestSize().GetHeight());
  field_->SetSize(cell.x, cell.y + (cell.height - height) / 2, std::max(cell.width, 8 * field_->GetCharWidth()),
                  height);
  row_ = row;
  column_ = column;
  editing_ = true;
  // Named after its column ("Key", "Value"), as a screen reader says it.
  wxListItem heading;
  heading.SetMask(wxLIST_MASK_TEXT);
  if (list_->GetColumn(column, heading)) SetAccessibleName(field_, heading.GetText());
  field_->ChangeValue(SecretText(list_->GetItemText(row, column)).str());
  field_->Show();
  field_->Raise();
  field_->SetFocus();
  field_->SelectAll();
}

void CellEditor::Finish(bool keep) {
  if (!editing_) return;
  editing_ = false;
  const SecretText text(field_->GetValue());
  // The field keeps nothing of the edit once it is out of sight.
  field_->ChangeValue(wxEmptyString);
  field_->Hide();
  list_->SetFocus();
  if (keep && row_ < list_->GetItemCount()) done_(row_, column_, text.str());
}

void CellEditor::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    Finish(false);
    return;
  }
  event.Skip();
}

void CellEditor::OnFocusLost(wxFocusEvent& event) {
  event.Skip();
  // Not from inside the focus change itself: finishing moves the focus too.
  if (editing_) field_->CallAfter([this] { Finish(true); });
}

}  // namespace lumenkeep::ui
