// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window in its user's language: where its catalogs are looked for, and
// the engine's English texts in the words of that language.
#pragma once

#include <string>

#include <wx/string.h>
#include <wx/translation.h>

namespace lumenkeep::ui {

// _() for a text with characters beyond ASCII ("Choose…"), given in UTF-8.
// The toolkit's _() reads a text's bytes in the locale's encoding first,
// which under the C or POSIX locale turns such a text into nothing.
inline const wxString& U8_(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

// The translation domain: lumenkeep.mo in every catalog folder.
extern const char kTranslationDomain[];

// Sets up the window's translations in the user's language (on Linux from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG; on Windows the display language),
// with the catalogs looked up in LUMENKEEP_LOCALEDIR when set, in a "locale"
// folder beside the program or one above it (the Windows program and the
// build tree), and in the installed prefix's share/locale. The toolkit's own
// catalog is added where it is installed.
void UseUserLanguage();

// The same with the catalogs of `folder` only, in `language` ("de",
// "fr_CA"): for tests, which must not depend on the user's language.
void UseLanguage(const wxString& folder, const wxString& language);

// One of the engine's English texts (a status text or why a file could not
// be used) in the user's language; the text as it is when the catalog has
// none for it.
wxString TranslatedEngineText(const std::string& text);

}  // namespace lumenkeep::ui
