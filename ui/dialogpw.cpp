#include "ui/dialogpw.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "ui/barsize.h"
#include "ui/password_mask.h"
#include "ui/strength_rating.h"

const wxString DialogPW::sizingText = "Grey owls nap by rivers";

DialogPW::DialogPW(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Enter Password", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog") {
  wxPanel* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");

  strengthBar = new BarSize(panel);
  strengthBar->SetText("Too Short");
  strengthBar->SetMax(100);
  strengthBar->SetValue(0);
  strengthBar->startColour = wxColour(192, 0, 0, 255);
  strengthBar->endColour = wxColour(0, 255, 0, 255);
  strengthBar->stops.clear();
  strengthBar->AddColourStop(0.2f, wxColour(255, 0, 0));
  strengthBar->AddColourStop(0.4f, wxColour(255, 128, 0));
  strengthBar->AddColourStop(0.6f, wxColour(255, 255, 0));
  strengthBar->AddColourStop(0.8f, wxColour(128, 255, 0));

  passwordText = new wxTextCtrl(panel, wxID_ANY, sizingText, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                                wxDefaultValidator, "text");
  confirmText = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                               wxDefaultValidator, "text");
  showCheck = new wxCheckBox(panel, wxID_ANY, "Show Password", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "check");
  okButton = new wxButton(panel, wxID_OK, "Ok", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  okButton->Disable();
  cancelButton =
      new wxButton(panel, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");

  wxBoxSizer* dialogSizer = new wxBoxSizer(wxVERTICAL);
  dialogSizer->Add(panel, 1, wxEXPAND);
  wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* inner = new wxBoxSizer(wxVERTICAL);
  panelSizer->Add(inner, 1, wxEXPAND | wxALL, 4);

  fieldsSizer = new wxBoxSizer(wxVERTICAL);
  fieldsSizer->Add(passwordText, 0, wxEXPAND);
  fieldsSizer->Add(confirmText, 0, wxEXPAND);
  inner->Add(fieldsSizer, 0, wxEXPAND);
  inner->AddSpacer(4);
  inner->Add(showCheck, 0, wxALIGN_CENTER_HORIZONTAL);
  inner->AddSpacer(4);
  inner->Add(strengthBar, 0, wxEXPAND);
  inner->AddSpacer(4);
  wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer(1);
  buttons->Add(okButton, 0, wxEXPAND);
  buttons->AddSpacer(4);
  buttons->Add(cancelButton, 0, wxEXPAND);
  buttons->AddStretchSpacer(1);
  inner->Add(buttons, 0, wxEXPAND);

  panel->SetSizer(panelSizer);
  // The fitted size is also the minimum size. Without one, the toolkit keeps
  // a dialog's outer size when the window manager's frame turns out larger
  // than it assumed, and squeezes the content instead; from the second dialog
  // on it assumes no frame at all, having seen the last one closed.
  SetSizerAndFit(dialogSizer);

  passwordText->ChangeValue(wxEmptyString);
  passwordText->SetFocus();

  Bind(wxEVT_CHECKBOX, &DialogPW::OnShowPassword, this, showCheck->GetId());
  Bind(wxEVT_TEXT, &DialogPW::OnTextChanged, this, passwordText->GetId());
  Bind(wxEVT_TEXT, &DialogPW::OnTextChanged, this, confirmText->GetId());
}

DialogPW::~DialogPW() = default;

wxString DialogPW::GetPassword() const { return passwordText->GetValue(); }

void DialogPW::UpdateOkButton() {
  const wxString password = passwordText->GetValue();
  const bool refused = !showCheck->IsChecked() && (password != confirmText->GetValue() || password.empty());
  if (refused) {
    okButton->Disable();
  } else if (!password.empty()) {
    okButton->Enable();
  }
  // An emptied password in show mode leaves the button as it was.
}

void DialogPW::OnTextChanged(wxCommandEvent&) {
  UpdateOkButton();
  const int score = RatePassword(passwordText->GetValue());
  strengthBar->SetValue(score);
  strengthBar->SetText(StrengthLabel(score));
}

void DialogPW::OnShowPassword(wxCommandEvent& event) {
  const bool show = event.GetInt() == 1;
  confirmText->Show(!show);
  SetPasswordMasked(passwordText, !show);
  UpdateOkButton();
}
