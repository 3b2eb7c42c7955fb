#include "ui/password_mask.h"

#include <wx/textctrl.h>

#if defined(__WXGTK__)
#include <gtk/gtk.h>
#elif defined(__WXMSW__)
#include <windows.h>
#endif

namespace {

// The field's own mask character, read from the first masked field seen and
// kept for the rest of the process.
bool maskKnown = false;
#if defined(__WXGTK__)
gunichar rememberedMask = 0;
#elif defined(__WXMSW__)
wchar_t rememberedMask = 0;
#endif

}  // namespace

void SetPasswordMasked(wxTextCtrl* field, bool masked) {
  const long style = field->GetWindowStyleFlag();
#if defined(__WXGTK__)
  GtkWidget* widget = static_cast<GtkWidget*>(field->GetHandle());
  if (widget != nullptr && GTK_IS_ENTRY(widget)) {
    GtkEntry* entry = GTK_ENTRY(widget);
    if (!maskKnown && (style & wxTE_PASSWORD)) {
      rememberedMask = gtk_entry_get_invisible_char(entry);
      maskKnown = true;
    }
    if (masked && maskKnown) gtk_entry_set_invisible_char(entry, rememberedMask);
    gtk_entry_set_visibility(entry, masked ? FALSE : TRUE);
  }
#elif defined(__WXMSW__)
  HWND hwnd = static_cast<HWND>(field->GetHandle());
  if (!maskKnown && (style & wxTE_PASSWORD)) {
    rememberedMask = static_cast<wchar_t>(SendMessageW(hwnd, EM_GETPASSWORDCHAR, 0, 0));
    maskKnown = true;
  }
  SendMessageW(hwnd, EM_SETPASSWORDCHAR, masked ? rememberedMask : 0, 0);
#else
  (void)maskKnown;
#endif
  field->SetWindowStyleFlag(masked ? (style | wxTE_PASSWORD) : (style & ~wxTE_PASSWORD));
  field->Refresh(true);
}
