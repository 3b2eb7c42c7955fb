// The dialog in which the user chooses the password for hiding a message:
// asked twice, optionally shown in plain text, rated on a strength meter.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxFlexGridSizer;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

namespace lumenkeep::ui {

class BarSize;

class DialogPW : public wxDialog {
 public:
  explicit DialogPW(wxWindow* parent);
  ~DialogPW() override;

  // The password as typed, whatever the confirmation field holds. The caller
  // owns the copy and wipes it.
  wxString GetPassword() const;

  // The text the password field holds while the dialog sizes itself; it is
  // never shown.
  static const wxString sizingText;

 private:
  // The rows of the dialog, top to bottom; one function each, so that a row
  // can be added without touching the others.
  wxSizer* CreateFields(wxWindow* panel);
  void CreateStrengthBar(wxWindow* panel);
  wxSizer* CreateButtons(wxWindow* panel);

  void OnShowPassword(wxCommandEvent& event);
  void OnTextChanged(wxCommandEvent& event);
  void OnEnter(wxCommandEvent& event);
  void UpdateOkButton(const wxString& password);

  BarSize* strengthBar;
  wxTextCtrl* passwordText;
  wxStaticText* confirmLabel;
  wxTextCtrl* confirmText;
  wxCheckBox* showCheck;
  wxButton* okButton;
  wxButton* cancelButton;
  wxFlexGridSizer* fieldsSizer;
};

}  // namespace lumenkeep::ui
