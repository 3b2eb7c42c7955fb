// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Windows side of translation.h, the one file that sees libintl.h (see
// there why no other may). libintl chooses the language by itself: LANGUAGE,
// LC_ALL, LC_MESSAGES or LANG when set, else the user's display language
// (GetUserPreferredUILanguages), as the desktop program does. It looks at
// neither setlocale nor the C runtime's locale, so neither is touched here.

#include <libintl.h>
#include <windows.h>

#include <optional>
#include <string>

#include "cli/windows_console.h"

namespace lumenkeep::cli {

// Declared in translation.h, which cannot be included beside libintl.h.
const char* LibintlGettext(const char* text);
const char* LibintlNgettext(const char* singular, const char* plural, unsigned long n);
void UseUserLanguage();

namespace {

constexpr char kDomain[] = "lumenkeep";

// The folder of the running program, without a separator at its end; empty
// when Windows will not say.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // A name that did not fit comes back cut to the buffer's size.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

const char* LibintlGettext(const char* text) { return gettext(text); }

const char* LibintlNgettext(const char* singular, const char* plural, unsigned long n) {
  return ngettext(singular, plural, n);
}

void UseUserLanguage() {
  // The folder's name in UTF-16 all the way to the file system: it may hold
  // characters of no code page.
  std::wstring folder;
  const std::optional<std::string> variable = EnvironmentVariable("LUMENKEEP_LOCALEDIR");
  if (variable && !variable->empty()) {
    folder = WideFromUtf8(*variable);
  } else {
    folder = ProgramFolder() + L"\\locale";
  }
  wbindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  textdomain(kDomain);
}

}  // namespace lumenkeep::cli
