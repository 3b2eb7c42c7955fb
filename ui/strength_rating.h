// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Rating a password's strength while it is typed: a score and a word for it.
// Advisory only; the score never reaches the engine.
#pragma once

#include <wx/string.h>

namespace lumenkeep::ui {

// Score of a password: 0 for the empty one, above 0 for any other, no upper
// bound. Classes and lower-casing follow the current locale.
int RatePassword(const wxString& password);

// The word shown for a score: "Too Short" (0), "Very Weak" (up to 20), "Weak"
// (21..40), "Good" (41..60), "Strong" (61..80), "Very Strong" (81 and more).
wxString StrengthLabel(int score);

}  // namespace lumenkeep::ui
