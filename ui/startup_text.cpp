// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/startup_text.h"
#include "ui/system_encoding.h"

#include <string>

#include <wx/strconv.h>

namespace lumenkeep::ui {

namespace {

// One body serves char and wchar_t, so both overloads join alike. With argc 0 or 1 the loop never
// runs and the result is empty.
template <typename Char>
std::basic_string<Char> JoinedArguments(int argc, Char** argv) {
  std::basic_string<Char> joined;
  for (int i = 1; i < argc; ++i) {
    // Put before each word but the first, so no space trails the path.
    if (i > 1) joined += Char(' ');
    joined += argv[i];
  }
  return joined;
}

}  // namespace

wxString StartupText(int argc, char** argv) {
  return wxString(JoinedArguments(argc, argv).c_str(), SystemNarrowEncoding());
}

#ifdef __WXMSW__
wxString StartupText(int argc, wchar_t** argv) { return wxString(JoinedArguments(argc, argv)); }
#endif

}  // namespace lumenkeep::ui
