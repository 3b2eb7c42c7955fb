#include "ui/frame.h"

#include <memory>
#include <optional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "engine/impexp.h"
#include "ui/app_icon.h"
#include "ui/barsize.h"
#include "ui/dialogpw.h"
#include "ui/key_list_text.h"
#include "ui/text_conversion.h"

namespace {

void ShowError(const wxString& text) { wxMessageBox(text, "Error", wxOK | wxICON_ERROR); }

void ShowMissingImage() { wxMessageBox("Please select an image", "Missing image", wxOK | wxICON_EXCLAMATION); }

// A negative capacity as the user should read it: -2 means the image is too
// small, which the no-marker status text would misdescribe.
wxString CapacityFailureText(const lumenkeep::ImpExp& engine, int32_t capacity) {
  if (capacity == lumenkeep::StatusNoMarker) return "Image is too small to hold a message";
  return FromLocaleBytes(engine.StatusText(capacity));
}

std::optional<std::string> BytesOrComplain(const wxString& text, const wxString& what) {
  std::optional<std::string> bytes = ToLocaleBytes(text);
  if (!bytes) {
    ShowError(what + " contains characters that this system's text encoding cannot represent.");
  }
  return bytes;
}

}  // namespace

Frame::Frame(wxString initialPath) : wxFrame(nullptr, wxID_ANY, "Lumenkeep") {
  SetIcons(AppIcons());
  panel = new wxPanel(this);
  wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(panel, 1, wxEXPAND);
  SetSizer(frameSizer);

  messageText = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  keyList = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  keyList->Hide();
  pathText = new wxTextCtrl(panel, wxID_ANY, initialPath, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  chooseButton = new wxButton(panel, ID_CHOOSE_IMAGE, "...");
  chooseButton->SetToolTip("Choose image");
  decryptButton = new wxButton(panel, ID_DECRYPT, "Decrypt");
  encryptButton = new wxButton(panel, ID_ENCRYPT, "Encrypt");
  closeButton = new wxButton(panel, ID_CLOSE, "Close");
  keysCheck = new wxCheckBox(panel, ID_KEYS, "Keys");
  keysCheck->SetToolTip("Switch to key view");
  sizeBar = new BarSize(panel);

  sizeBar->AddColourStop(0.5f, wxColour(0, 255, 0, 255));
  sizeBar->AddColourStop(0.75f, wxColour(255, 192, 0, 255));

  // Before the window is shown, so that a failure box comes first.
  if (!initialPath.empty()) UpdateCapacity();

  wxBoxSizer* panelSizer = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* mainBox = new wxBoxSizer(wxVERTICAL);
  panelSizer->Add(mainBox, 1, wxEXPAND | wxALL, 4);

  viewSizer = new wxBoxSizer(wxVERTICAL);
  viewSizer->Add(messageText, 1, wxEXPAND);
  mainBox->Add(viewSizer, 1, wxEXPAND);

  wxBoxSizer* counterRow = new wxBoxSizer(wxHORIZONTAL);
  counterRow->Add(keysCheck, 0);
  counterRow->Add(sizeBar, 1);
  mainBox->Add(counterRow, 0, wxEXPAND | wxTOP, 4);

  wxBoxSizer* pathRow = new wxBoxSizer(wxHORIZONTAL);
  pathRow->Add(pathText, 1, wxEXPAND);
  pathRow->Add(chooseButton, 0, wxEXPAND);
  mainBox->Add(pathRow, 0, wxEXPAND | wxTOP, 4);

  wxBoxSizer* buttonRow = new wxBoxSizer(wxHORIZONTAL);
  buttonRow->Add(encryptButton, 1);
  buttonRow->Add(4, 0);
  buttonRow->Add(decryptButton, 1);
  buttonRow->Add(4, 0);
  buttonRow->Add(closeButton, 1);
  mainBox->Add(buttonRow, 0, wxEXPAND | wxTOP, 4);
  panel->SetSizer(panelSizer);

  // The toolkit's default frame size leaves about five lines for the message;
  // open roomier, and never so small that the controls are cut off. The
  // message field has the focus so that typing can start at once.
  SetMinClientSize(panelSizer->GetMinSize());
  SetSize(FromDIP(wxSize(560, 420)));
  messageText->SetFocus();

  Bind(wxEVT_TEXT, &Frame::OnMessageChanged, this, messageText->GetId());
  for (int id : {ID_CLOSE, ID_DECRYPT, ID_ENCRYPT, ID_CHOOSE_IMAGE}) {
    Bind(wxEVT_BUTTON, &Frame::OnButton, this, id);
  }

  Bind(wxEVT_CHECKBOX, &Frame::OnKeysClicked, this, ID_KEYS);
  Bind(wxEVT_LIST_ITEM_SELECTED, &Frame::OnListItem, this, keyList->GetId());
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &Frame::OnListItem, this, keyList->GetId());
  Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &Frame::OnListItem, this, keyList->GetId());
  keyList->Bind(wxEVT_RIGHT_DOWN, &Frame::OnListRightDown, this);
}

Frame::~Frame() = default;

void Frame::UpdateCapacity() {
  const std::optional<std::string> path = BytesOrComplain(pathText->GetValue(), "The image path");
  if (!path) return;
  int32_t capacity;
  std::unique_ptr<lumenkeep::ImpExp> engine;
  {
    wxBusyCursor busy;
    engine = lumenkeep::CreateEngine(*path, "");
    capacity = engine->Capacity();
  }
  ShowCapacity(*engine, capacity);
}

void Frame::ShowCapacity(const lumenkeep::ImpExp& engine, int32_t capacity) {
  if (capacity < 0) {
    ShowError(CapacityFailureText(engine, capacity));
  } else {
    sizeBar->SetMax(capacity);
  }
}

void Frame::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_DECRYPT: Decrypt(); break;
    case ID_ENCRYPT: Encrypt(); break;
    case ID_CLOSE: Close(false); break;
    case ID_CHOOSE_IMAGE: ChooseImage(); break;
    default: break;
  }
}

void Frame::ChooseImage() {
  wxFileDialog* dialog = new wxFileDialog(this, "Select Bitmap", wxEmptyString, wxEmptyString,
                                          "Lossless files (*.bmp;*.png)|*.bmp;*.png|All Files (*.*)|*.*",
                                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog->ShowModal() == wxID_OK) {
    pathText->ChangeValue(dialog->GetPath());
    UpdateCapacity();
  }
  dialog->Destroy();
}

void Frame::Encrypt() {
  if (pathText->GetValue().empty()) {
    ShowMissingImage();
    return;
  }
  DialogPW* dialog = new DialogPW(this);
  if (dialog->ShowModal() != wxID_OK) {
    dialog->Destroy();
    return;
  }
  const wxString password = dialog->GetPassword();
  dialog->Destroy();

  const std::optional<std::string> path = BytesOrComplain(pathText->GetValue(), "The image path");
  if (!path) return;
  const std::optional<std::string> passwordBytes = BytesOrComplain(password, "The password");
  if (!passwordBytes) return;
  const std::optional<std::string> message = BytesOrComplain(messageText->GetValue(), "The message");
  if (!message) return;

  std::unique_ptr<lumenkeep::ImpExp> engine;
  lumenkeep::StatusCode code;
  {
    wxBusyCursor busy;
    engine = lumenkeep::CreateEngine(*path, *passwordBytes);
    code = engine->Embed(*message);
  }
  if (code <= 0) ShowError(FromLocaleBytes(engine->StatusText(code)));
}

void Frame::Decrypt() {
  if (pathText->GetValue().empty()) {
    ShowMissingImage();
    return;
  }
  const wxString password = wxGetPasswordFromUser("Enter password", "Decrypt", wxEmptyString, this);
  if (password.empty()) return;

  const std::optional<std::string> path = BytesOrComplain(pathText->GetValue(), "The image path");
  if (!path) return;
  const std::optional<std::string> passwordBytes = BytesOrComplain(password, "The password");
  if (!passwordBytes) return;

  std::unique_ptr<lumenkeep::ImpExp> engine;
  lumenkeep::StatusCode code;
  {
    wxBusyCursor busy;
    engine = lumenkeep::CreateEngine(*path, *passwordBytes);
    code = engine->Extract();
  }
  if (code <= 0) {
    ShowError(FromLocaleBytes(engine->StatusText(code)));
    return;
  }
  messageBuffer = FromLocaleBytes(engine->Message());

  int32_t capacity;
  {
    wxBusyCursor busy;
    capacity = engine->Capacity();
  }
  ShowCapacity(*engine, capacity);
  sizeBar->SetValue(static_cast<int>(engine->Message().size()));
  messageText->ChangeValue(messageBuffer);

  const bool keyView = messageBuffer.StartsWith(kKeyListPrefix);
  keysCheck->Enable(keyView);
  SwitchView(keyView);
}

void Frame::OnMessageChanged(wxCommandEvent&) {
  const wxString text = messageText->GetValue();
  sizeBar->SetValue(StoredByteCount(text));
  keysCheck->Enable(IsKeyListText(text));
}
