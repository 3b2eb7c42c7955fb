#include <wx/clipbrd.h>
#include <wx/menu.h>

#include "tests/ui/frame_fixture.h"

namespace lumenkeep::testing {
namespace {

class KeyViewTest : public FrameTest {
 protected:
  void SetUp() override {
    path_ = MakeImage();
    Open(path_);
  }

  std::vector<std::pair<wxString, wxString>> Rows() const {
    std::vector<std::pair<wxString, wxString>> rows;
    for (long i = 0; i < frame_->KeyList()->GetItemCount(); ++i) {
      rows.emplace_back(frame_->KeyList()->GetItemText(i, 0), frame_->KeyList()->GetItemText(i, 1));
    }
    return rows;
  }

  void ListEvent(wxEventType type, long row) {
    wxListEvent event(type, frame_->KeyList()->GetId());
    event.SetEventObject(frame_->KeyList());
    event.m_itemIndex = row;
    frame_->KeyList()->ProcessWindowEvent(event);
  }

  // Chooses a command from the popup menu for `row` (-1: empty list space).
  void ChooseMenuItem(long row, int id) {
    std::unique_ptr<wxMenu> menu(frame_->CreateKeyMenu(row));
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(menu.get());
    menu->ProcessEvent(event);
  }

  void DecryptWith(const std::string& message) {
    HideWithEngine(path_, "pw", message);
    wxTEST_DIALOG(Click(frame_->FindWindow(ID_DECRYPT)), ExpectDecryptPassword("pw"));
  }

  wxString Clipboard() {
    wxTextDataObject data;
    if (!wxTheClipboard->Open()) return "<closed>";
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return data.GetText();
  }

  std::string path_;
};

TEST_F(KeyViewTest, TickingOnAnEmptyMessageGivesAnEmptyListAndBack) {
  Click(frame_->KeysCheck());
  EXPECT_TRUE(frame_->KeyList()->IsShown());
  EXPECT_FALSE(frame_->MessageText()->IsShown());
  EXPECT_EQ(frame_->KeyList()->GetColumnCount(), 2);
  wxListItem header;
  header.SetMask(wxLIST_MASK_TEXT);
  frame_->KeyList()->GetColumn(1, header);
  EXPECT_EQ(header.GetText(), "Value");
  EXPECT_EQ(frame_->KeyList()->GetItemCount(), 0);
  EXPECT_EQ(frame_->MessageText()->GetValue(), "keys:\n");

  Click(frame_->KeysCheck());
  EXPECT_FALSE(frame_->KeyList()->IsShown());
  EXPECT_TRUE(frame_->MessageText()->IsShown());
  EXPECT_EQ(frame_->MessageText()->GetValue(), "");
}

TEST_F(KeyViewTest, KeysBoxIsEnabledOnlyForKeyListText) {
  frame_->MessageText()->SetValue("hello");
  EXPECT_FALSE(frame_->KeysCheck()->IsEnabled());
  frame_->MessageText()->SetValue("keys:\ncolour\nblue\n");
  EXPECT_TRUE(frame_->KeysCheck()->IsEnabled());
  Click(frame_->KeysCheck());
  EXPECT_EQ(Rows(), (std::vector<std::pair<wxString, wxString>>{{"colour", "blue"}}));
}

TEST_F(KeyViewTest, DecryptOpensKeyViewForKeyListsAndTextViewOtherwise) {
  DecryptWith("keys:\ncolour\nblue\nsize\nlarge\n");
  EXPECT_TRUE(frame_->KeysCheck()->GetValue());
  EXPECT_TRUE(frame_->KeysCheck()->IsEnabled());
  EXPECT_TRUE(frame_->KeyList()->IsShown());
  EXPECT_EQ(Rows(), (std::vector<std::pair<wxString, wxString>>{{"colour", "blue"}, {"size", "large"}}));

  DecryptWith("just text");
  EXPECT_FALSE(frame_->KeysCheck()->GetValue());
  EXPECT_FALSE(frame_->KeysCheck()->IsEnabled());
  EXPECT_TRUE(frame_->MessageText()->IsShown());
  EXPECT_EQ(frame_->MessageText()->GetValue(), "just text");

  DecryptWith("");
  EXPECT_FALSE(frame_->KeysCheck()->GetValue());
  EXPECT_FALSE(frame_->KeysCheck()->IsEnabled());
}

TEST_F(KeyViewTest, AddEditRemoveKeepTheStoredTextAndCounterCurrent) {
  DecryptWith("keys:\ncolour\nblue\n");

  wxTEST_DIALOG(ChooseMenuItem(-1, ID_ADD_KEY), ExpectPrompt("New Key", "size"));
  EXPECT_EQ(Rows().back(), std::make_pair(wxString("size"), wxString("")));
  // A new key is part of the stored text at once.
  EXPECT_EQ(frame_->MessageText()->GetValue(), "keys:\ncolour\nblue\nsize\n\n");
  EXPECT_EQ(frame_->SizeBar()->GetValue(), 24);

  const ExpectPrompt edit("Edit Key", "large");
  wxTEST_DIALOG(ListEvent(wxEVT_LIST_ITEM_ACTIVATED, 1), edit);
  EXPECT_EQ(edit.offered, "");
  EXPECT_EQ(frame_->MessageText()->GetValue(), "keys:\ncolour\nblue\nsize\nlarge\n");
  EXPECT_EQ(frame_->SizeBar()->GetValue(), 29);

  // An empty answer changes nothing.
  const ExpectPrompt emptied("Edit Key", "");
  wxTEST_DIALOG(ListEvent(wxEVT_LIST_ITEM_ACTIVATED, 0), emptied);
  EXPECT_EQ(emptied.offered, "blue");
  EXPECT_EQ(Rows().front().second, "blue");

  ChooseMenuItem(0, ID_REMOVE_KEY);
  EXPECT_EQ(frame_->MessageText()->GetValue(), "keys:\nsize\nlarge\n");
  ChooseMenuItem(0, ID_REMOVE_KEY);
  EXPECT_EQ(frame_->MessageText()->GetValue(), "keys:\n");
  EXPECT_EQ(frame_->SizeBar()->GetValue(), 6);

  // Encrypt stores exactly the text form.
  wxTEST_DIALOG(Click(frame_->FindWindow(ID_ENCRYPT)), ExpectPasswordDialog("pw"));
  EXPECT_EQ(ReadWithEngine(path_, "pw"), "keys:\n");
}

TEST_F(KeyViewTest, AddedKeySurvivesSwitchingViews) {
  Click(frame_->KeysCheck());
  wxTEST_DIALOG(ChooseMenuItem(-1, ID_ADD_KEY), ExpectPrompt("New Key", "pin"));
  Click(frame_->KeysCheck());
  Click(frame_->KeysCheck());
  EXPECT_EQ(Rows(), (std::vector<std::pair<wxString, wxString>>{{"pin", ""}}));
  // A cancelled prompt adds nothing.
  wxTEST_DIALOG(ChooseMenuItem(-1, ID_ADD_KEY), ExpectPrompt("New Key", "", /*cancel=*/true));
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(KeyViewTest, PopupMenusOfferAddAndRemoveWhereTheyApply) {
  std::unique_ptr<wxMenu> onEmptySpace(frame_->CreateKeyMenu(-1));
  ASSERT_EQ(onEmptySpace->GetMenuItemCount(), 1u);
  EXPECT_EQ(onEmptySpace->FindItemByPosition(0)->GetItemLabelText(), "Add key");
  EXPECT_EQ(onEmptySpace->FindItemByPosition(0)->GetId(), ID_ADD_KEY);

  std::unique_ptr<wxMenu> onRow(frame_->CreateKeyMenu(3));
  ASSERT_EQ(onRow->GetMenuItemCount(), 2u);
  EXPECT_EQ(onRow->FindItemByPosition(1)->GetItemLabelText(), "Remove key");
  EXPECT_EQ(onRow->FindItemByPosition(1)->GetId(), ID_REMOVE_KEY);
}

TEST_F(KeyViewTest, SelectingARowCopiesItsValue) {
  DecryptWith("keys:\ncolour\nblue\nsize\nlarge\n");
  ListEvent(wxEVT_LIST_ITEM_SELECTED, 0);
  EXPECT_EQ(Clipboard(), "blue");
  ListEvent(wxEVT_LIST_ITEM_SELECTED, 1);
  EXPECT_EQ(Clipboard(), "large");
}

}  // namespace
}  // namespace lumenkeep::testing
