// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The one start-up text of the desktop program, formed from its arguments.
#pragma once

#include <wx/string.h>

namespace lumenkeep::ui {

// The arguments after the program name joined by single spaces, converted
// with the locale's encoding. No option parsing: every word belongs to the
// image path.
wxString StartupText(int argc, char** argv);

#ifdef __WXMSW__
// Windows: the same from the UTF-16 arguments, which hold any character of a
// file's name whatever the code page.
wxString StartupText(int argc, wchar_t** argv);
#endif

}  // namespace lumenkeep::ui
