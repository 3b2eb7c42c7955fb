// The main window: the message (as text or as a key list), the image path,
// the characters-left counter and the commands Encrypt, Decrypt and Close.
#pragma once

#include <cstdint>

#include <wx/frame.h>

namespace lumenkeep {
class ImpExp;
}

class BarSize;
class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxMouseEvent;
class wxPanel;
class wxBoxSizer;
class wxTextCtrl;

enum FrameId {
  ID_DECRYPT = 6000,
  ID_ENCRYPT = 6001,
  ID_CLOSE = 6002,
  ID_CHOOSE_IMAGE = 6003,
  ID_KEYS = 6004,
  ID_ADD_KEY = 7000,
  ID_REMOVE_KEY = 7001,
};

class Frame : public wxFrame {
 public:
  explicit Frame(wxString initialPath);
  ~Frame() override;

  void UpdateCapacity();
  void Decrypt();
  void Encrypt();

  // Key view.
  void SwitchView(bool keyView);
  void TextToList();
  void ListToText();
  static bool IsKeyListText(const wxString& text);
  // The popup menu for a right-click on row `row`, or on no row when -1.
  wxMenu* CreateKeyMenu(long row);

  // For tests and tooling: the window's parts.
  wxTextCtrl* MessageText() const { return messageText; }
  wxListCtrl* KeyList() const { return keyList; }
  wxTextCtrl* PathText() const { return pathText; }
  wxCheckBox* KeysCheck() const { return keysCheck; }
  BarSize* SizeBar() const { return sizeBar; }
  const wxString& MessageBuffer() const { return messageBuffer; }

 private:
  void OnButton(wxCommandEvent& event);
  void OnMessageChanged(wxCommandEvent& event);
  void ChooseImage();
  // A capacity becomes the counter's maximum, or an error box when negative.
  void ShowCapacity(const lumenkeep::ImpExp& engine, int32_t capacity);

  void OnKeysClicked(wxCommandEvent& event);
  void OnListItem(wxListEvent& event);
  void OnListRightDown(wxMouseEvent& event);
  void OnKeyMenu(wxCommandEvent& event);
  void PopupKeyMenu(long row);
  void CopyValueToClipboard(long row);
  void EditValue(long row);
  void AddKey();

  wxPanel* panel;
  wxTextCtrl* messageText;
  wxListCtrl* keyList;
  wxTextCtrl* pathText;
  wxButton* chooseButton;
  wxButton* decryptButton;
  wxButton* encryptButton;
  wxButton* closeButton;
  wxCheckBox* keysCheck;
  BarSize* sizeBar;
  wxBoxSizer* viewSizer;
  wxString messageBuffer;
};
