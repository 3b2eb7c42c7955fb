#include "tests/ui/gui_testing.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

namespace lumenkeep::testing {

bool UnexpectedDialogGuard::allowReal = false;

void Click(wxWindow* control) {
  if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
    check->SetValue(!check->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
    event.SetEventObject(check);
    event.SetInt(check->GetValue() ? 1 : 0);
    check->ProcessWindowEvent(event);
    return;
  }
  wxCommandEvent event(wxEVT_BUTTON, control->GetId());
  event.SetEventObject(control);
  control->ProcessWindowEvent(event);
}

int ExpectFileDialog::OnInvoked(wxFileDialog* dialog) const {
  if (dialog->GetMessage() != "Select Bitmap" ||
      dialog->GetWildcard() != "Lossless files (*.bmp;*.png)|*.bmp;*.png|All Files (*.*)|*.*" ||
      !dialog->HasFlag(wxFD_OPEN) || !dialog->HasFlag(wxFD_FILE_MUST_EXIST)) {
    throw std::runtime_error("unexpected file dialog \"" + dialog->GetMessage().ToStdString() + "\"");
  }
  dialog->SetPath(path_);
  if (id_ != wxID_OK) return id_;
  for (int i = 0; i < 300 && dialog->GetPath() != path_; ++i) ProcessPendingEvents(1);
  if (dialog->GetPath() != path_) {
    throw std::runtime_error("file dialog did not take the path " + path_.ToStdString());
  }
  return id_;
}

void ProcessPendingEvents(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    // Idle time is also when destroyed windows are really deleted.
    wxTheApp->ProcessIdle();
    wxMilliSleep(10);
  }
}

wxColour PixelOf(wxWindow* window, int x, int y) {
  const wxSize size = window->GetClientSize();
  wxBitmap bitmap(size.GetWidth(), size.GetHeight());
  {
    wxMemoryDC memory(bitmap);
    wxClientDC client(window);
    memory.Blit(0, 0, size.GetWidth(), size.GetHeight(), &client, 0, 0);
  }
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace lumenkeep::testing
