// A main window for one test, images made by the test, and the dialogs a
// user would answer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/config.h>

#include "engine/impexp.h"
#include "tests/support/image_fixtures.h"
#include "tests/ui/gui_testing.h"
#include "tests/ui/window_parts.h"
#include "ui/dialogpw.h"
#include "ui/frame.h"

namespace lumenkeep::testing {

using ui::Frame;

// Types the password into both fields, checks that Ok is enabled and presses
// it (or Cancel).
class ExpectPasswordDialog : public wxExpectModalBase<ui::DialogPW, ExpectPasswordDialog> {
 public:
  explicit ExpectPasswordDialog(const wxString& password, bool cancel = false)
      : password_(password), cancel_(cancel) {}

 protected:
  int OnInvoked(ui::DialogPW* dialog) const override {
    const PasswordDialogParts parts(dialog);
    parts.password->SetValue(password_);
    parts.confirmation->SetValue(password_);
    if (cancel_) return wxID_CANCEL;
    if (!parts.ok->IsEnabled()) throw std::runtime_error("Ok is disabled");
    return wxID_OK;
  }

 private:
  wxString password_;
  bool cancel_;
};

inline ExpectPrompt ExpectDecryptPassword(const wxString& password) { return ExpectPrompt("Decrypt", password); }

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { wxConfigBase::Get()->DeleteAll(); }
  void TearDown() override {
    if (frame_) frame_->Destroy();
    ProcessPendingEvents(1);
  }

  std::string MakeImage(const std::string& name = "carrier.png", int width = 40, int height = 40) {
    const std::string path = dir_.File(name);
    WritePng(path, width, height, PngKind::Rgb, 8, PhotoLike());
    return path;
  }

  void Open(const std::string& path) {
    frame_ = new Frame(wxString(path));
    parts_ = std::make_unique<MainWindowParts>(frame_);
  }

  void Press(int id) { Click(frame_->FindWindow(id)); }

  // Hides `message` in the image through the engine, as another run would have.
  void HideWithEngine(const std::string& path, const std::string& password, const std::string& message) {
    ASSERT_EQ(CreateEngine(path, password)->Embed(message), StatusOk);
  }

  std::string ReadWithEngine(const std::string& path, const std::string& password) {
    auto engine = CreateEngine(path, password);
    if (engine->Extract() != StatusOk) return "<no message>";
    return engine->Message();
  }

  wxString Status() const { return frame_->GetStatusBar()->GetStatusText(); }

  TempDir dir_;
  Frame* frame_ = nullptr;
  std::unique_ptr<MainWindowParts> parts_;
};

}  // namespace lumenkeep::testing
