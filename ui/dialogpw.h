// The dialog in which the user chooses the password for hiding a message:
// asked twice, optionally shown in plain text, rated on a strength meter; and
// the carrier format, default or sealed.
#pragma once

#include <wx/dialog.h>

#include "ui/sealed_room.h"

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
  // `sealedRoom` says whether the message can be sealed in the image: when it
  // cannot, the sealed choice is greyed, with the reason under it.
  DialogPW(wxWindow* parent, const SealedRoom& sealedRoom);
  ~DialogPW() override;

  // The password as typed, whatever the confirmation field holds. The caller
  // owns the copy and wipes it.
  wxString GetPassword() const;

  // Whether the message is to be hidden in the sealed format.
  bool IsSealed() const;

  // The text the password field holds while the dialog sizes itself; it is
  // never shown.
  static const wxString sizingText;

 private:
  // The rows of the dialog, top to bottom; one function each, so that a row
  // can be added without touching the others.
  wxSizer* CreateFields(wxWindow* panel);
  void CreateStrengthBar(wxWindow* panel);
  // The carrier format: Sealed, and why not when the message cannot be.
  wxSizer* CreateFormatChoice(wxWindow* panel, const SealedRoom& sealedRoom);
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
  wxCheckBox* sealedCheck;
  wxButton* okButton;
  wxButton* cancelButton;
  wxFlexGridSizer* fieldsSizer;
};

}  // namespace lumenkeep::ui
