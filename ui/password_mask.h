// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Switching a password field between masked and plain display in place: the
// field keeps its text, selection and focus, and masking again uses the
// field's normal mask character.
#pragma once

class wxTextCtrl;

namespace lumenkeep::ui {

void SetPasswordMasked(wxTextCtrl* field, bool masked);

}  // namespace lumenkeep::ui
