// Key view: the message kept as a list of key/value pairs, stored in the
// message as its plain text form.

#include <cstdint>
#include <memory>

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "ui/barsize.h"
#include "ui/frame.h"
#include "ui/key_list_text.h"
#include "ui/text_conversion.h"

bool Frame::IsKeyListText(const wxString& text) { return ::IsKeyListText(text); }

void Frame::OnKeysClicked(wxCommandEvent& event) { SwitchView(event.IsChecked()); }

void Frame::SwitchView(bool keyView) {
  viewSizer->Clear(false);
  keysCheck->SetValue(keyView);
  if (keyView) {
    if (messageText->GetValue().empty()) messageText->ChangeValue(kKeyListPrefix);
    messageText->Hide();
    keyList->Show();
    viewSizer->Add(keyList, 1, wxEXPAND);
    TextToList();
  } else {
    if (messageText->GetValue() == kKeyListPrefix) messageText->ChangeValue(wxEmptyString);
    messageText->Show();
    keyList->Hide();
    viewSizer->Add(messageText, 1, wxEXPAND);
  }
  // The sizers live on the panel: it must lay out again for the shown
  // control to take the message area.
  Layout();
  panel->Layout();
}

void Frame::TextToList() {
  const wxString text = messageText->GetValue();
  keyList->ClearAll();
  keyList->AppendColumn("Key", wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
  keyList->AppendColumn("Value", wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
  long row = 0;
  for (const auto& pair : ParseKeyListText(text)) {
    keyList->InsertItem(row, pair.first);
    keyList->SetItem(row, 1, pair.second);
    ++row;
  }
  keyList->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
  keyList->SetColumnWidth(1, wxLIST_AUTOSIZE_USEHEADER);
}

void Frame::ListToText() {
  KeyValueRows rows;
  for (long row = 0; row < keyList->GetItemCount(); ++row) {
    rows.emplace_back(keyList->GetItemText(row, 0), keyList->GetItemText(row, 1));
  }
  messageBuffer = BuildKeyListText(rows);
  messageText->ChangeValue(messageBuffer);
  sizeBar->SetValue(StoredByteCount(messageBuffer));
}

void Frame::OnListItem(wxListEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LIST_ITEM_SELECTED) {
    CopyValueToClipboard(event.GetIndex());
  } else if (type == wxEVT_LIST_ITEM_ACTIVATED) {
    EditValue(event.GetIndex());
  } else if (type == wxEVT_LIST_ITEM_RIGHT_CLICK) {
    PopupKeyMenu(event.GetIndex());
  }
}

void Frame::CopyValueToClipboard(long row) {
  if (wxTheClipboard->Open()) {
    wxTheClipboard->SetData(new wxTextDataObject(keyList->GetItemText(row, 1)));
    wxTheClipboard->Close();
  }
}

void Frame::EditValue(long row) {
  const wxString value = wxGetTextFromUser("Enter new value", "Edit Key", keyList->GetItemText(row, 1));
  if (value.empty()) return;
  keyList->SetItem(row, 1, value);
  ListToText();
}

void Frame::OnListRightDown(wxMouseEvent& event) {
  int flags = 0;
  const long row = keyList->HitTest(event.GetPosition(), flags);
  if (row != wxNOT_FOUND) {
    event.Skip();
    return;
  }
  PopupKeyMenu(-1);
}

void Frame::PopupKeyMenu(long row) {
  std::unique_ptr<wxMenu> menu(CreateKeyMenu(row));
  PopupMenu(menu.get());
}

wxMenu* Frame::CreateKeyMenu(long row) {
  wxMenu* menu = new wxMenu();
  menu->Append(ID_ADD_KEY, "Add key", wxEmptyString);
  if (row >= 0) {
    menu->Append(ID_REMOVE_KEY, "Remove key", wxEmptyString);
    // The row travels with the menu as a plain number: nothing to release.
    menu->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(row)));
  }
  menu->Bind(wxEVT_MENU, &Frame::OnKeyMenu, this);
  return menu;
}

void Frame::AddKey() {
  const wxString key = wxGetTextFromUser("Enter key", "New Key", wxEmptyString);
  if (key.empty()) return;
  const long row = keyList->GetItemCount();
  keyList->InsertItem(row, key);
  keyList->SetItem(row, 1, wxEmptyString);
  // Part of the stored text at once; otherwise Encrypt would silently drop it.
  ListToText();
}

void Frame::OnKeyMenu(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_ADD_KEY:
      AddKey();
      break;
    case ID_REMOVE_KEY: {
      const wxMenu* menu = dynamic_cast<wxMenu*>(event.GetEventObject());
      if (menu == nullptr) return;
      const long row = static_cast<long>(reinterpret_cast<intptr_t>(menu->GetClientData()));
      if (row < 0 || row >= keyList->GetItemCount()) return;
      keyList->DeleteItem(row);
      ListToText();
      break;
    }
    default:
      break;
  }
}
