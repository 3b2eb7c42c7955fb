// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The application object: holds the start-up text and opens the main window.
#pragma once

#include <wx/app.h>

namespace lumenkeep::ui {

class QuarnApp : public wxApp {
 public:
  explicit QuarnApp(wxString commandLine);
  ~QuarnApp() override;

  // Opens the main window with the start-up text as image path. The base
  // class is not called, so the toolkit parses no options: every word is part
  // of the path.
  bool OnInit() override;

 private:
  const wxString commandLine;
};

}  // namespace lumenkeep::ui
