// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The application's icon in every size it was drawn in, for the window
// manager's title bar, task switcher and panel.
#pragma once

#include <wx/iconbndl.h>

namespace lumenkeep::ui {

// The icons compiled into the program, smallest first.
wxIconBundle AppIcons();

}  // namespace lumenkeep::ui
