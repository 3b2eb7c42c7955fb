// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Editing one cell of a report-view list in place: a text field laid over the
// cell. Enter, or leaving the field, keeps the new text; Escape keeps the old.
#pragma once

#include <functional>

#include <wx/string.h>

class wxFocusEvent;
class wxKeyEvent;
class wxListCtrl;
class wxTextCtrl;

namespace lumenkeep::ui {

class CellEditor {
 public:
  // `done` receives the kept text of an edit; it may change the list.
  using Done = std::function<void(long row, int column, const wxString& text)>;

  CellEditor(wxListCtrl* list, Done done);
  CellEditor(const CellEditor&) = delete;
  CellEditor& operator=(const CellEditor&) = delete;

  void Start(long row, int column);
  // Ends an edit, if one runs; `keep` decides whether its text is kept.
  void Finish(bool keep);
  bool IsEditing() const { return editing_; }

 private:
  void OnKey(wxKeyEvent& event);
  void OnFocusLost(wxFocusEvent& event);

  wxListCtrl* list_;
  wxTextCtrl* field_;
  Done done_;
  bool editing_ = false;
  long row_ = -1;
  int column_ = 0;
};

}  // namespace lumenkeep::ui
