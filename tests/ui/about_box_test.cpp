// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The About box: F1 opens it from anywhere in the main window, and it names
// the release, the licence, and each library the program runs on with its
// licence, as the package's copyright file does.

#include <gtk/gtk.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/stattext.h>
#include <wx/version.h>

#include <string>

#include "lumenkeep/version.h"
#include "tests/ui/frame_fixture.h"
#include "ui/about_box.h"

namespace lumenkeep::test {
namespace {

// Every text the dialog shows, collapsed parts included, one per line; the
// toolkit's own line breaks, which follow the dialog's width, become spaces.
wxString TextsOf(wxWindow* window) {
  wxString texts;
  if (auto* text = dynamic_cast<wxStaticText*>(window)) {
    wxString label = text->GetLabel();
    label.Replace("\n", " ");
    texts << label << "\n";
  }
  for (wxWindow* child : window->GetChildren()) texts << TextsOf(child);
  return texts;
}

// The About box, closed with OK once its title and texts are noted.
class ExpectAboutBox : public wxExpectModalBase<wxGenericAboutDialog, ExpectAboutBox> {
 public:
  mutable wxString title;
  mutable wxString texts;

 protected:
  int OnInvoked(wxGenericAboutDialog* dialog) const override {
    title = dialog->GetTitle();
    texts = TextsOf(dialog);
    return wxID_OK;
  }
  wxString GetDefaultDescription() const override { return "About box"; }
};

class AboutBox : public FrameTest {
 protected:
  // Opens the About box with a real F1 while `focus` has the keyboard focus.
  ExpectAboutBox PressF1In(wxWindow* focus) {
    focus->SetFocus();
    ProcessPendingEvents();
    EXPECT_EQ(FocusedControl(), focus);
    ExpectAboutBox about;
    wxTEST_DIALOG(PressKey(WXK_F1), about);
    return about;
  }
};

TEST_F(AboutBox, F1OpensItFromEveryPartOfTheWindow) {
  Open(MakeImage());
  ShowAndActivate(frame_);
  struct Place {
    const char* name;
    std::function<wxWindow*()> control;
    bool keyView;
  };
  const Place places[] = {
      {"message", [this] { return parts_->message; }, false},
      {"image path", [this] { return parts_->path; }, false},
      {"Encrypt", [this] { return parts_->encrypt; }, false},
      {"key list", [this] { return parts_->keyList; }, true},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    if (parts_->keys->GetValue() != place.keyView) Click(parts_->keys);
    const wxString message = parts_->message->GetValue();
    const ExpectAboutBox about = PressF1In(place.control());
    EXPECT_EQ(about.title, "About Lumenkeep");
    // The window is as it was: nothing typed, no command started.
    EXPECT_EQ(parts_->message->GetValue(), message);
    EXPECT_FALSE(frame_->CommandRunning());
  }
}

TEST_F(AboutBox, ShowsTheReleaseTheLicenceAndTheLibrariesWithTheirs) {
  Open(MakeImage());
  ShowAndActivate(frame_);
  const wxString texts = PressF1In(parts_->message).texts;
  // Versions as this process's toolkits report them, asked here directly.
  const wxString wx = wxString::Format("wxWidgets %d.%d.%d", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER);
  const wxString gtk =
      wxString::Format("GTK %u.%u.%u", gtk_get_major_version(), gtk_get_minor_version(), gtk_get_micro_version());
  const wxString expected[] = {
      wxString("Lumenkeep ") + kVersion,
      wxString::FromUTF8("Copyright \xC2\xA9 2026 The Lumenkeep developers"),
      "Free software under the GNU GPL, version 3 or later",
      "either version 3 of the License, or (at your option) any later version",
      "WITHOUT ANY WARRANTY",
      wx + " (wxWindows Library Licence 3.1)",
      gtk + " (GNU LGPL 2.1 or later)",
      "libpng (PNG Reference Library License 2)",
      "zlib (zlib License)",
      "libsodium (ISC License)",
  };
  for (const wxString& text : expected) {
    EXPECT_TRUE(texts.Contains(text)) << "no \"" << text << "\" in:\n" << texts;
  }
}

TEST(AboutInfo, NamesTheHomePageOnlyWhenThereIsOne) {
  const wxAboutDialogInfo info = ui::AboutInfo();
  EXPECT_EQ(info.HasWebSite(), kHomepage[0] != '\0');
  if (info.HasWebSite()) {
    EXPECT_EQ(info.GetWebSiteURL(), kHomepage);
  }
  // No invented address in its place.
  EXPECT_FALSE(info.GetDescription().Contains("http")) << info.GetDescription();
  EXPECT_FALSE(info.GetCopyright().Contains("@")) << info.GetCopyright();
}

}  // namespace
}  // namespace lumenkeep::test
