// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The accessibility layer under GTK: every call reaches the ATK object of
// the widget that takes the keyboard focus, which is what AT-SPI hands to a
// screen reader.

#include "ui/accessibility.h"

#include <gtk/gtk.h>

#include <cstring>

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace lumenkeep::ui {

namespace {

// The widget a screen reader meets: a composite control's inner one. A
// multi-line text field is a text view in a scrolled window; the key list
// is drawn by a child window of the control, in a scrolled window of its own.
GtkWidget* FocusWidget(wxWindow* window) {
  if (wxDynamicCast(window, wxListCtrl) != nullptr) {
    for (wxWindow* child : window->GetChildren()) {
      if (child->AcceptsFocus()) return FocusWidget(child);
    }
  }
  GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
  if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
    GtkWidget* inner = gtk_bin_get_child(GTK_BIN(widget));
    // A viewport wraps children that cannot scroll by themselves.
    if (inner != nullptr && GTK_IS_VIEWPORT(inner)) inner = gtk_bin_get_child(GTK_BIN(inner));
    if (inner != nullptr) widget = inner;
  }
  return widget;
}

AtkObject* AccessibleOf(wxWindow* window) {
  GtkWidget* widget = window != nullptr ? FocusWidget(window) : nullptr;
  return widget != nullptr ? gtk_widget_get_accessible(widget) : nullptr;
}

bool Differs(const gchar* current, const wxString& wanted) {
  return current == nullptr || std::strcmp(current, wanted.utf8_str()) != 0;
}

}  // namespace

void SetAccessibleName(wxWindow* window, const wxString& name) {
  AtkObject* object = AccessibleOf(window);
  // Set again only when it changes: ATK announces every setting as a change.
  if (object != nullptr && Differs(atk_object_get_name(object), name)) {
    atk_object_set_name(object, name.utf8_str());
  }
}

void SetAccessibleDescription(wxWindow* window, const wxString& description) {
  AtkObject* object = AccessibleOf(window);
  if (object != nullptr && Differs(atk_object_get_description(object), description)) {
    atk_object_set_description(object, description.utf8_str());
  }
}

void SetAccessibleValue(wxWindow*, const wxString&) {
  // ATK has no text value for a plain widget: the description says it.
}

void SetAccessibleRole(wxWindow* window, AccessibleRole role) {
  AtkObject* object = AccessibleOf(window);
  if (object == nullptr) return;
  switch (role) {
    case AccessibleRole::LevelBar: atk_object_set_role(object, ATK_ROLE_LEVEL_BAR); break;
  }
}

void LabelWith(wxWindow* field, wxStaticText* label) {
  SetAccessibleName(field, LabelName(label->GetLabelText()));
  AtkObject* fieldObject = AccessibleOf(field);
  AtkObject* labelObject = AccessibleOf(label);
  if (fieldObject == nullptr || labelObject == nullptr) return;
  AtkRelationSet* relations = atk_object_ref_relation_set(fieldObject);
  const bool linked = atk_relation_set_contains_target(relations, ATK_RELATION_LABELLED_BY, labelObject);
  g_object_unref(relations);
  if (linked) return;
  atk_object_add_relationship(fieldObject, ATK_RELATION_LABELLED_BY, labelObject);
  atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, fieldObject);
}

}  // namespace lumenkeep::ui
