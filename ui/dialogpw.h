// The dialog in which the user chooses the password for hiding a message:
// asked twice, optionally shown in plain text, rated on a strength meter.
#pragma once

#include <wx/dialog.h>

class BarSize;
class wxButton;
class wxCheckBox;
class wxBoxSizer;
class wxTextCtrl;

class DialogPW : public wxDialog {
 public:
  explicit DialogPW(wxWindow* parent);
  ~DialogPW() override;

  // The password as typed, whatever the confirmation field holds.
  wxString GetPassword() const;

  // The text the password field holds while the dialog sizes itself; it is
  // never shown.
  static const wxString sizingText;

  // For tests and tooling: the dialog's parts.
  wxTextCtrl* PasswordField() const { return passwordText; }
  wxTextCtrl* ConfirmField() const { return confirmText; }
  wxCheckBox* ShowCheck() const { return showCheck; }
  wxButton* OkButton() const { return okButton; }
  BarSize* StrengthBar() const { return strengthBar; }

 private:
  void OnShowPassword(wxCommandEvent& event);
  void OnTextChanged(wxCommandEvent& event);
  void UpdateOkButton();

  BarSize* strengthBar;
  wxTextCtrl* passwordText;
  wxTextCtrl* confirmText;
  wxCheckBox* showCheck;
  wxButton* okButton;
  wxButton* cancelButton;
  wxBoxSizer* fieldsSizer;
};
