// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/password_mask.h"

#include <wx/textctrl.h>

namespace lumenkeep::ui {

void SetPasswordMasked(wxTextCtrl* field, bool masked) {
  // The toolkit switches the native field's visibility with the style flag
  // and leaves its mask character alone, so masking again shows the same
  // character as before.
  const long style = field->GetWindowStyleFlag();
  field->SetWindowStyleFlag(masked ? (style | wxTE_PASSWORD) : (style & ~wxTE_PASSWORD));
  field->Refresh(true);
}

}  // namespace lumenkeep::ui
