// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The accessibility layer under Windows: a wxAccessible on the window
// answers what was set here and leaves everything else to the system's own
// answer for the control (MSAA).

#include "ui/accessibility.h"

#include <wx/access.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace lumenkeep::ui {

namespace {

class StoredAccessible : public wxAccessible {
 public:
  explicit StoredAccessible(wxWindow* window) : wxAccessible(window) {}

  wxAccStatus GetName(int childId, wxString* answer) override { return Answer(childId, name, answer); }
  wxAccStatus GetDescription(int childId, wxString* answer) override { return Answer(childId, description, answer); }
  wxAccStatus GetValue(int childId, wxString* answer) override { return Answer(childId, value, answer); }
  wxAccStatus GetRole(int childId, wxAccRole* answer) override {
    if (childId != wxACC_SELF || !levelBar) return wxACC_NOT_IMPLEMENTED;
    *answer = wxROLE_SYSTEM_PROGRESSBAR;
    return wxACC_OK;
  }

  wxString name;
  wxString description;
  wxString value;
  bool levelBar = false;

 private:
  static wxAccStatus Answer(int childId, const wxString& text, wxString* answer) {
    if (childId != wxACC_SELF || text.empty()) return wxACC_NOT_IMPLEMENTED;
    *answer = text;
    return wxACC_OK;
  }
};

StoredAccessible* AccessibleOf(wxWindow* window) {
  if (auto* set = dynamic_cast<StoredAccessible*>(window->GetAccessible())) return set;
  // The window owns it from here on.
  auto* set = new StoredAccessible(window);
  window->SetAccessible(set);
  return set;
}

void Announce(wxWindow* window, int what) { wxAccessible::NotifyEvent(what, window, wxOBJID_CLIENT, wxACC_SELF); }

}  // namespace

void SetAccessibleName(wxWindow* window, const wxString& name) {
  StoredAccessible* set = AccessibleOf(window);
  if (set->name == name) return;
  set->name = name;
  Announce(window, wxACC_EVENT_OBJECT_NAMECHANGE);
}

void SetAccessibleDescription(wxWindow* window, const wxString& description) {
  StoredAccessible* set = AccessibleOf(window);
  if (set->description == description) return;
  set->description = description;
  Announce(window, wxACC_EVENT_OBJECT_DESCRIPTIONCHANGE);
}

void SetAccessibleValue(wxWindow* window, const wxString& value) {
  StoredAccessible* set = AccessibleOf(window);
  if (set->value == value) return;
  set->value = value;
  Announce(window, wxACC_EVENT_OBJECT_VALUECHANGE);
}

void SetAccessibleRole(wxWindow* window, AccessibleRole role) {
  switch (role) {
    case AccessibleRole::LevelBar: AccessibleOf(window)->levelBar = true; break;
  }
}

void LabelWith(wxWindow* field, wxStaticText* label) {
  // MSAA has no link between a label and its field; it names an edit control
  // after the label before it, and the name set here says the same.
  SetAccessibleName(field, LabelName(label->GetLabelText()));
}

}  // namespace lumenkeep::ui
