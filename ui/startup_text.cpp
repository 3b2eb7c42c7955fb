// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/startup_text.h"
#include "ui/system_encoding.h"

#include <string>

#include <wx/strconv.h>

namespace lumenkeep::ui {

wxString StartupText(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return wxString(joined.c_str(), SystemNarrowEncoding());
}

#ifdef __WXMSW__
wxString StartupText(int argc, wchar_t** argv) {
  wxString joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return joined;
}
#endif

}  // namespace lumenkeep::ui
