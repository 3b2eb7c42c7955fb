#include "ui/dialogpw.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "tests/ui/gui_testing.h"
#include "ui/barsize.h"
#include "ui/strength_rating.h"

namespace {

using lumenkeep::testing::Click;
using lumenkeep::testing::ProcessPendingEvents;

GtkEntry* EntryOf(wxTextCtrl* field) { return GTK_ENTRY(static_cast<GtkWidget*>(field->GetHandle())); }

class DialogPWTest : public ::testing::Test {
 protected:
  void SetUp() override { dialog_ = new DialogPW(nullptr); }
  void TearDown() override { dialog_->Destroy(); }

  // Typing: SetValue sends the text-changed event, as a keystroke does.
  void Type(wxTextCtrl* field, const wxString& text) { field->SetValue(text); }
  bool OkEnabled() const { return dialog_->OkButton()->IsEnabled(); }

  DialogPW* dialog_;
};

TEST_F(DialogPWTest, OpensEmptyWithOkDisabledAndTooShort) {
  EXPECT_EQ(dialog_->GetTitle(), "Enter Password");
  EXPECT_EQ(dialog_->PasswordField()->GetValue(), "");
  EXPECT_EQ(dialog_->ConfirmField()->GetValue(), "");
  EXPECT_FALSE(dialog_->ShowCheck()->IsChecked());
  EXPECT_FALSE(OkEnabled());
  EXPECT_EQ(dialog_->StrengthBar()->GetText(), "Too Short");
  EXPECT_EQ(dialog_->StrengthBar()->GetValue(), 0);
  EXPECT_EQ(dialog_->StrengthBar()->GetMax(), 100);
  EXPECT_EQ(dialog_->StrengthBar()->GetToolTipText(), "100 of 100 characters left");
  EXPECT_TRUE(dialog_->PasswordField()->HasFlag(wxTE_PASSWORD));
  EXPECT_FALSE(gtk_entry_get_visibility(EntryOf(dialog_->PasswordField())));
  // The sizing text made the dialog wide enough for it, and is gone.
  EXPECT_EQ(DialogPW::sizingText, "Grey owls nap by rivers");
}

TEST_F(DialogPWTest, OkFollowsTheRuleAsFieldsChange) {
  const struct {
    const char* password;
    const char* confirmation;
    bool ok;
  } steps[] = {
      {"secret", "", false},       {"secret", "secre", false}, {"secret", "secret", true},
      {"secret", "Secret", false}, {"Secret", "Secret", true}, {"", "", false},
  };
  for (const auto& s : steps) {
    Type(dialog_->PasswordField(), s.password);
    Type(dialog_->ConfirmField(), s.confirmation);
    EXPECT_EQ(OkEnabled(), s.ok) << s.password << " / " << s.confirmation;
  }
}

TEST_F(DialogPWTest, MeterFollowsThePasswordFieldOnly) {
  Type(dialog_->PasswordField(), "abc");
  const int score = RatePassword("abc");
  EXPECT_EQ(dialog_->StrengthBar()->GetValue(), score);
  EXPECT_EQ(dialog_->StrengthBar()->GetText(), StrengthLabel(score));
  EXPECT_EQ(dialog_->StrengthBar()->GetToolTipText(), wxString::Format("%d of 100 characters left", 100 - score));
  Type(dialog_->ConfirmField(), "a much stronger 123 text!");
  EXPECT_EQ(dialog_->StrengthBar()->GetValue(), score);
  Type(dialog_->PasswordField(), "Very-long passphrase 2026 with 4 classes");
  EXPECT_GT(dialog_->StrengthBar()->GetValue(), 100);
  EXPECT_EQ(dialog_->StrengthBar()->GetText(), "Very Strong");
}

TEST_F(DialogPWTest, ShowPasswordKeepsTextMaskAndFocusAndHidesConfirmation) {
  wxTextCtrl* password = dialog_->PasswordField();
  dialog_->Show();
  ProcessPendingEvents();
  Type(password, "hunter2");
  Type(dialog_->ConfirmField(), "different");
  password->SetFocus();
  ProcessPendingEvents();
  password->SetSelection(1, 4);
  const gunichar mask = gtk_entry_get_invisible_char(EntryOf(password));
  EXPECT_FALSE(OkEnabled());

  Click(dialog_->ShowCheck());
  EXPECT_FALSE(dialog_->ConfirmField()->IsShown());
  EXPECT_TRUE(gtk_entry_get_visibility(EntryOf(password)));
  EXPECT_FALSE(password->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(password->GetValue(), "hunter2");
  long from = 0, to = 0;
  password->GetSelection(&from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 4);
  EXPECT_EQ(wxWindow::FindFocus(), password);
  EXPECT_TRUE(OkEnabled()) << "show mode ignores the confirmation";

  // Emptying the password in show mode leaves Ok as it was.
  Type(password, "");
  EXPECT_TRUE(OkEnabled());
  EXPECT_EQ(dialog_->StrengthBar()->GetText(), "Too Short");
  Type(password, "hunter2");

  Click(dialog_->ShowCheck());
  EXPECT_TRUE(dialog_->ConfirmField()->IsShown());
  EXPECT_EQ(dialog_->ConfirmField()->GetValue(), "different");
  EXPECT_FALSE(gtk_entry_get_visibility(EntryOf(password)));
  EXPECT_EQ(gtk_entry_get_invisible_char(EntryOf(password)), mask);
  EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(password->GetValue(), "hunter2");
  EXPECT_FALSE(OkEnabled()) << "the fields differ again";
  dialog_->Hide();
}

TEST_F(DialogPWTest, EscapeAndTheCloseBoxCancel) {
  lumenkeep::testing::AllowRealModalLoops realLoops;
  Type(dialog_->PasswordField(), "pw");
  Type(dialog_->ConfirmField(), "pw");
  dialog_->CallAfter([this] {
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(dialog_);
    dialog_->ProcessWindowEvent(escape);
  });
  EXPECT_EQ(dialog_->ShowModal(), wxID_CANCEL);

  dialog_->CallAfter([this] { dialog_->Close(); });
  EXPECT_EQ(dialog_->ShowModal(), wxID_CANCEL);

  dialog_->CallAfter([this] { Click(dialog_->OkButton()); });
  EXPECT_EQ(dialog_->ShowModal(), wxID_OK);
  EXPECT_EQ(dialog_->GetPassword(), "pw");
}

}  // namespace

namespace {

struct Placement {
  wxRect frame;      // on screen, decorations included
  wxSize client;
  wxSize ok, cancel;
};

// Waits, inside the dialog's modal loop, until the window manager has shown
// it and its size and position stay put; then notes where it is.
Placement SettledPlacement(wxDialog* dialog) {
  Placement last{}, now{};
  int stable = 0;
  for (int i = 0; i < 150 && stable < 5; ++i) {
    wxYield();
    wxMilliSleep(20);
    now = {dialog->GetScreenRect(), dialog->GetClientSize(), dialog->FindWindow(wxID_OK)->GetSize(),
           dialog->FindWindow(wxID_CANCEL)->GetSize()};
    const bool mapped = gtk_widget_get_mapped(dialog->m_widget);
    stable = (mapped && now.frame == last.frame && now.client == last.client) ? stable + 1 : 0;
    last = now;
  }
  return now;
}

TEST(DialogPWPlacement, EveryOpeningHasItsFullSizeCentredOnTheMainWindow) {
  lumenkeep::testing::AllowRealModalLoops realLoops;
  wxFrame* main = new wxFrame(nullptr, wxID_ANY, "Lumenkeep", wxDefaultPosition, wxSize(560, 420));
  main->Centre();
  main->Show();
  ProcessPendingEvents(20);
  for (int opening = 1; opening <= 4; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    DialogPW* dialog = new DialogPW(main);
    const wxSize wanted = dialog->GetSizer()->GetMinSize();
    const wxSize okWanted = dialog->FindWindow(wxID_OK)->GetBestSize();
    Placement seen{};
    dialog->CallAfter([&] {
      seen = SettledPlacement(dialog);
      dialog->EndModal(wxID_CANCEL);
    });
    dialog->ShowModal();
    dialog->Destroy();
    // As in the program: the closed dialog is really gone before the next opens.
    ProcessPendingEvents(10);

    EXPECT_GE(seen.client.x, wanted.x);
    EXPECT_GE(seen.client.y, wanted.y);
    EXPECT_GE(seen.ok.y, okWanted.y);
    EXPECT_GE(seen.cancel.y, okWanted.y);
    const wxPoint centre = seen.frame.GetPosition() + seen.frame.GetSize() / 2;
    const wxRect mainRect = main->GetScreenRect();
    const wxPoint mainCentre = mainRect.GetPosition() + mainRect.GetSize() / 2;
    EXPECT_NEAR(centre.x, mainCentre.x, 30);
    EXPECT_NEAR(centre.y, mainCentre.y, 30);
  }
  main->Destroy();
  ProcessPendingEvents();
}

}  // namespace
