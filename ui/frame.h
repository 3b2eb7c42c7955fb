// The main window: the message (as text or as a key list), the image path,
// the counter of bytes used and the commands Encrypt, Decrypt and Close.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/frame.h>

namespace lumenkeep {
class ImpExp;
}

class wxButton;
class wxCheckBox;
class wxCloseEvent;
class wxContextMenuEvent;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxMouseEvent;
class wxPanel;
class wxBoxSizer;
class wxStaticText;
class wxTextCtrl;

namespace lumenkeep::ui {

class BarSize;
class CellEditor;
class SecretBytes;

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
  // Makes `path` the image, as choosing it in the file dialog does.
  void UseImage(const wxString& path);

  // Key view.
  void SwitchView(bool keyView);
  void TextToList();
  void ListToText();
  static bool IsKeyListText(const wxString& text);

 private:
  void CreateControls(const wxString& initialPath);
  void LayOut();
  void BindHandlers();
  void PlaceOnScreen();
  void AcceptImageDrops();

  void OnButton(wxCommandEvent& event);
  void OnMessageChanged(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void ChooseImage();
  wxString ImagePath() const;
  // Whether the message fits the image, asked before the password is: an
  // error box says why not.
  bool MessageFits(const SecretBytes& message);
  // A capacity becomes the counter's maximum, or an error box when negative.
  void ShowCapacity(const lumenkeep::ImpExp& engine, int32_t capacity);
  // The engine's text of a failed command in an error box, with the image
  // and, where the engine knows it, the reason.
  void ShowEngineError(const lumenkeep::ImpExp& engine, int32_t code, const wxString& text);

  void OnKeysClicked(wxCommandEvent& event);
  void OnListItem(wxListEvent& event);
  void OnListKey(wxListEvent& event);
  void OnListDoubleClick(wxMouseEvent& event);
  void OnListRightDown(wxMouseEvent& event);
  void OnListContextMenu(wxContextMenuEvent& event);
  void OnListSize(wxSizeEvent& event);
  void OnKeyMenu(wxCommandEvent& event);
  wxMenu* CreateKeyMenu(long row);
  void PopupKeyMenu(long row, const wxPoint& position);
  void CopyValueToClipboard(long row);
  void EditCell(long row, int column);
  void CellEdited(long row, int column, const wxString& text);
  void AddKey();
  void RemoveKeys(const std::vector<long>& rows);
  void FitColumns();

  wxPanel* panel;
  wxTextCtrl* messageText;
  wxListCtrl* keyList;
  wxStaticText* counterLabel;
  wxStaticText* pathLabel;
  wxTextCtrl* pathText;
  wxButton* chooseButton;
  wxButton* decryptButton;
  wxButton* encryptButton;
  wxButton* closeButton;
  wxCheckBox* keysCheck;
  BarSize* sizeBar;
  wxBoxSizer* viewSizer;
  std::unique_ptr<CellEditor> cellEditor;
  // The size of the window's content while it is neither maximised nor
  // minimised, remembered when it closes.
  wxSize normalSize;
};

}  // namespace lumenkeep::ui
