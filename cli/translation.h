// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The tool's words in its user's language, through the C library's gettext.
// The Windows build has no gettext library to link (MinGW brings none): there
// the texts stay English and these are plain pass-throughs.
#pragma once

#include <initializer_list>
#include <string>

#ifdef _WIN32
inline const char* gettext(const char* text) { return text; }
inline const char* ngettext(const char* singular, const char* plural, unsigned long n) {
  return n == 1 ? singular : plural;
}
#else
#include <libintl.h>
#endif

// A text the user reads, in the user's language.
#ifndef _
#define _(text) gettext(text)
#endif
// Marks a text for the catalog where it is defined; it is translated where
// it is shown. The same definition as base/translatable.h's.
#ifndef N_
#define N_(text) text
#endif

namespace lumenkeep::cli {

// Chooses the language of the user's locale (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG; LANGUAGE only when the locale is not C or POSIX) and finds the catalogs in the installed prefix's share/locale, or in
// the folder the environment variable LUMENKEEP_LOCALEDIR names (the build
// tree's tests). Messages come out in UTF-8.
void UseUserLanguage();

// `text` (one of the engine's English texts, or a marked constant) in the
// user's language; empty stays empty.
std::string Translated(const std::string& text);

// `format` with each "%s" replaced by the next of `values`, and "%1$s",
// "%2$s", ... by the value of that number, so that a translation may put them
// in another order; "%%" is a "%".
std::string Fill(const char* format, std::initializer_list<std::string> values);

}  // namespace lumenkeep::cli
