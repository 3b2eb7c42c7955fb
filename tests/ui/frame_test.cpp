#include <clocale>

#include "tests/ui/frame_fixture.h"

namespace lumenkeep::testing {
namespace {

TEST_F(FrameTest, StartsWithoutAPathAndNoCapacity) {
  Open("");
  EXPECT_EQ(frame_->GetTitle(), "Lumenkeep");
  EXPECT_EQ(frame_->PathText()->GetValue(), "");
  EXPECT_EQ(frame_->SizeBar()->GetMax(), -1);
  EXPECT_EQ(frame_->MessageText()->GetValue(), "");
  EXPECT_FALSE(frame_->KeysCheck()->GetValue());
  EXPECT_TRUE(frame_->KeysCheck()->IsEnabled());
  EXPECT_FALSE(frame_->KeyList()->IsShown());
  EXPECT_TRUE(frame_->PathText()->HasFlag(wxTE_READONLY));
  EXPECT_EQ(frame_->FindWindow(ID_CHOOSE_IMAGE)->GetToolTipText(), "Choose image");
  EXPECT_EQ(frame_->KeysCheck()->GetToolTipText(), "Switch to key view");
}

TEST_F(FrameTest, StartsWithAPathAndShowsItsCapacity) {
  const std::string path = MakeImage();
  Open(path);
  EXPECT_EQ(frame_->PathText()->GetValue(), path);
  EXPECT_EQ(frame_->SizeBar()->GetMax(), CreateEngine(path, "")->Capacity());
}

TEST_F(FrameTest, UnloadablePathShowsTheErrorBeforeTheWindow) {
  const std::string path = dir_.File("not an image.png");
  wxTEST_DIALOG(Open(path), ExpectError("Failed to load image"));
  EXPECT_FALSE(frame_->IsShown());
  EXPECT_EQ(frame_->PathText()->GetValue(), path);
  EXPECT_EQ(frame_->SizeBar()->GetMax(), -1);
}

TEST_F(FrameTest, TooSmallImageSaysSoInsteadOfNoMarker) {
  const std::string tiny = MakeImage("tiny.png", 3, 3);
  wxTEST_DIALOG(Open(tiny), ExpectError("Image is too small to hold a message"));
}

TEST_F(FrameTest, ChoosingAnImageSetsPathAndMaximumOnly) {
  Open("");
  frame_->MessageText()->SetValue("draft");
  const int value = frame_->SizeBar()->GetValue();
  const std::string path = MakeImage();
  wxTEST_DIALOG(Press(ID_CHOOSE_IMAGE), ExpectFileDialog(path));
  EXPECT_EQ(frame_->PathText()->GetValue(), path);
  EXPECT_EQ(frame_->SizeBar()->GetMax(), CreateEngine(path, "")->Capacity());
  EXPECT_EQ(frame_->SizeBar()->GetValue(), value);
  EXPECT_EQ(frame_->MessageText()->GetValue(), "draft");

  // Cancel changes nothing.
  wxTEST_DIALOG(Press(ID_CHOOSE_IMAGE), ExpectFileDialog(dir_.File("other.png"), wxID_CANCEL));
  EXPECT_EQ(frame_->PathText()->GetValue(), path);
}

TEST_F(FrameTest, EncryptThenDecryptThroughTheDialogs) {
  const std::string path = MakeImage();
  Open(path);
  frame_->MessageText()->SetValue("meet at dawn");
  wxTEST_DIALOG(Press(ID_ENCRYPT), ExpectPasswordDialog("tide pool 42"));
  EXPECT_EQ(ReadWithEngine(path, "tide pool 42"), "meet at dawn");
  EXPECT_EQ(frame_->MessageText()->GetValue(), "meet at dawn");  // nothing in the window changes

  frame_->MessageText()->SetValue("");
  wxTEST_DIALOG(Press(ID_DECRYPT), ExpectDecryptPassword("tide pool 42"));
  EXPECT_EQ(frame_->MessageText()->GetValue(), "meet at dawn");
  EXPECT_EQ(frame_->MessageBuffer(), "meet at dawn");
  EXPECT_EQ(frame_->SizeBar()->GetValue(), 12);
  EXPECT_EQ(frame_->SizeBar()->GetMax(), CreateEngine(path, "")->Capacity());
  EXPECT_FALSE(frame_->KeysCheck()->IsEnabled());
  EXPECT_FALSE(frame_->KeysCheck()->GetValue());
}

TEST_F(FrameTest, WrongPasswordLeavesTheMessageAlone) {
  const std::string path = MakeImage();
  HideWithEngine(path, "right", "hidden");
  Open(path);
  frame_->MessageText()->SetValue("my draft");
  wxTEST_DIALOG(Press(ID_DECRYPT), ExpectDecryptPassword("wrong"),
                ExpectError("Decryption failed. Invalid password"));
  EXPECT_EQ(frame_->MessageText()->GetValue(), "my draft");
}

TEST_F(FrameTest, ImageWithoutMessageIsTriedAsSealedAndFoundEmpty) {
  Open(MakeImage());
  wxTEST_DIALOG(Press(ID_DECRYPT), ExpectDecryptPassword("pw"),
                ExpectError("No hidden message, or wrong password"));
}

TEST_F(FrameTest, ImageTooSmallToBeSealedShowsNoMarker) {
  Open(MakeImage("small.png", 12, 12));
  wxTEST_DIALOG(Press(ID_DECRYPT), ExpectDecryptPassword("pw"),
                ExpectError("No marker found. Are you sure there's a hidden message?"));
}

TEST_F(FrameTest, EmptyPathShowsOnlyTheMissingImageBox) {
  Open("");
  const auto missing = ExpectMessageBox("Please select an image", "Missing image", wxICON_EXCLAMATION);
  wxTEST_DIALOG(Press(ID_ENCRYPT), missing);
  wxTEST_DIALOG(Press(ID_DECRYPT), missing);
}

TEST_F(FrameTest, CancelAndEmptyAnswersDoNothing) {
  const std::string path = MakeImage();
  Open(path);
  const auto before = ReadFileBytes(path);
  frame_->MessageText()->SetValue("text");
  wxTEST_DIALOG(Press(ID_ENCRYPT), ExpectPasswordDialog("pw", /*cancel=*/true));
  wxTEST_DIALOG(Press(ID_DECRYPT), ExpectPrompt("Decrypt", "", /*cancel=*/true));
  wxTEST_DIALOG(Press(ID_DECRYPT), ExpectDecryptPassword(""));
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(frame_->MessageText()->GetValue(), "text");
}

TEST_F(FrameTest, CounterCountsStoredBytesAndGoesNegative) {
  const std::string path = MakeImage("small.png", 10, 10);  // capacity 14
  Open(path);
  EXPECT_EQ(frame_->SizeBar()->GetMax(), 14);
  frame_->MessageText()->SetValue(wxString::FromUTF8("caf\xC3\xA9"));  // 4 characters, 5 bytes in UTF-8
  EXPECT_EQ(frame_->SizeBar()->GetValue(), 5);
  EXPECT_EQ(frame_->SizeBar()->GetToolTipText(), "9 of 14 characters left");

  frame_->MessageText()->SetValue("fifteen letters");
  EXPECT_EQ(frame_->SizeBar()->GetToolTipText(), "-1 of 14 characters left");
  const auto before = ReadFileBytes(path);
  wxTEST_DIALOG(Press(ID_ENCRYPT), ExpectPasswordDialog("pw"), ExpectError("Message exceeds file limit"));
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(FrameTest, TextTheLocaleCannotEncodeIsRefusedNotEmptied) {
  const std::string path = MakeImage();
  Open(path);
  HideWithEngine(path, "pw", "older message");
  frame_->MessageText()->SetValue(wxString::FromUTF8("na\xC3\xAFve"));
  std::setlocale(LC_ALL, "C");
  try {
    wxTEST_DIALOG(Press(ID_ENCRYPT), ExpectPasswordDialog("pw"),
                  ExpectError("The message contains characters that this system's text encoding cannot represent."));
  } catch (...) {
    std::setlocale(LC_ALL, "C.UTF-8");
    throw;
  }
  std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(ReadWithEngine(path, "pw"), "older message");
}

TEST_F(FrameTest, UndecodableMessageIsShownAsLatin1) {
  const std::string path = MakeImage();
  HideWithEngine(path, "pw", std::string("bytes \xFF\xE9", 8));
  Open(path);
  wxTEST_DIALOG(Press(ID_DECRYPT), ExpectDecryptPassword("pw"));
  EXPECT_EQ(frame_->MessageText()->GetValue(), wxString::FromUTF8("bytes \xC3\xBF\xC3\xA9"));
}

TEST_F(FrameTest, CloseButtonClosesTheWindow) {
  Open("");
  frame_->Show();
  Press(ID_CLOSE);
  EXPECT_TRUE(wxPendingDelete.Member(frame_));
  frame_ = nullptr;  // destroyed by its own close
  ProcessPendingEvents();
}

}  // namespace
}  // namespace lumenkeep::testing
