// A main window for one test, images made by the test, and the dialogs a
// user would answer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "engine/impexp.h"
#include "tests/support/image_fixtures.h"
#include "tests/ui/gui_testing.h"
#include "ui/barsize.h"
#include "ui/dialogpw.h"
#include "ui/frame.h"

namespace lumenkeep::testing {

// Types the password into both fields, checks that Ok is enabled and presses
// it (or Cancel).
class ExpectPasswordDialog : public wxExpectModalBase<DialogPW, ExpectPasswordDialog> {
 public:
  explicit ExpectPasswordDialog(const wxString& password, bool cancel = false)
      : password_(password), cancel_(cancel) {}

 protected:
  int OnInvoked(DialogPW* dialog) const override {
    dialog->PasswordField()->SetValue(password_);
    dialog->ConfirmField()->SetValue(password_);
    if (cancel_) return wxID_CANCEL;
    if (!dialog->OkButton()->IsEnabled()) throw std::runtime_error("Ok is disabled");
    return wxID_OK;
  }

 private:
  wxString password_;
  bool cancel_;
};

inline ExpectPrompt ExpectDecryptPassword(const wxString& password) {
  return ExpectPrompt("Decrypt", password);
}

class FrameTest : public ::testing::Test {
 protected:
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

  TempDir dir_;
  Frame* frame_ = nullptr;
};

}  // namespace lumenkeep::testing
