// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The About box: the release, the licence, the libraries the program runs on
// with theirs, and the home page when the project has one. F1 opens it.
#pragma once

#include <vector>

#include <wx/aboutdlg.h>
#include <wx/string.h>

class wxWindow;

namespace lumenkeep::ui {

// A library the desktop program links, as the About box names it.
struct LinkedLibrary {
  wxString name;     // with the version in use where the toolkit reports it
  wxString licence;  // as its authors name it
};

// The libraries the desktop program links, in the order the About box lists
// them.
std::vector<LinkedLibrary> LinkedLibraries();

wxAboutDialogInfo AboutInfo();

// Shows the About box over `parent` and returns once it is closed.
void ShowAbout(wxWindow* parent);

}  // namespace lumenkeep::ui
