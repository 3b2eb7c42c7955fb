// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the program remembers between runs, in the toolkit's configuration
// store: the main window's size and the folder of the last chosen image.
// Nothing about messages, passwords or the images themselves.
#pragma once

#include <optional>

#include <wx/config.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace lumenkeep::ui {

// The size of the main window's content, as it last was when neither
// maximised nor minimised. Nothing until one has been remembered, or when the
// stored one is unusable.
std::optional<wxSize> RememberedWindowSize(const wxConfigBase& config);
void RememberWindowSize(wxConfigBase& config, const wxSize& size);

// Empty until a folder has been remembered.
wxString RememberedFolder(const wxConfigBase& config);
void RememberFolder(wxConfigBase& config, const wxString& folder);

// The size to open a window at: `wanted`, grown to `minimum` and shrunk to
// what fits on the screen area `available`.
wxSize SizeOnScreen(const wxSize& wanted, const wxSize& minimum, const wxSize& available);

}  // namespace lumenkeep::ui
