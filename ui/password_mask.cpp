// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/password_mask.h"

#include <wx/textctrl.h>

#ifdef __WXMSW__
#include <windows.h>
#endif

namespace lumenkeep::ui {

#ifdef __WXMSW__
namespace {

// Where a field keeps its own mask character while it shows plain text:
// the common controls choose it (a black circle with visual styles), and
// masking again must bring back that one, not a guess.
constexpr wchar_t kMaskProperty[] = L"Lumenkeep.PasswordChar";

}  // namespace

void SetPasswordMasked(wxTextCtrl* field, bool masked) {
  const HWND edit = static_cast<HWND>(field->GetHWND());
  const auto current = static_cast<wchar_t>(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0));
  if (masked) {
    if (current != 0) return;
    const auto kept = reinterpret_cast<UINT_PTR>(GetPropW(edit, kMaskProperty));
    SendMessageW(edit, EM_SETPASSWORDCHAR, kept != 0 ? kept : static_cast<WPARAM>(L'\x25CF'), 0);
    RemovePropW(edit, kMaskProperty);
  } else {
    if (current == 0) return;
    SetPropW(edit, kMaskProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(current)));
    SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
  }
  // The edit control does not repaint on its own after the change.
  InvalidateRect(edit, nullptr, TRUE);
}
#else
void SetPasswordMasked(wxTextCtrl* field, bool masked) {
  // The toolkit switches the native field's visibility with the style flag
  // and leaves its mask character alone, so masking again shows the same
  // character as before.
  const long style = field->GetWindowStyleFlag();
  field->SetWindowStyleFlag(masked ? (style | wxTE_PASSWORD) : (style & ~wxTE_PASSWORD));
  field->Refresh(true);
}
#endif

}  // namespace lumenkeep::ui
