// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's paths are UTF-8; Windows takes UTF-16. Every call of the
// Windows file API goes through these conversions, so that a name with any
// Unicode character works. Also the words for a failed call's error code.
#pragma once

#include <string>

namespace lumenkeep {

// Strict: false for text that is not UTF-8 (a lone surrogate, a stray
// continuation byte), which must not become some other file's name.
[[nodiscard]]
bool Utf8ToUtf16(const std::string& text, std::wstring* wide);
// Names the system gives back; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::wstring& wide);

// The words for a GetLastError() value, like ErrnoText for errno ("no such
// file", "permission denied", "is open in another program"); `otherwise`
// for values the user could do nothing about.
std::string Win32ErrorText(unsigned long error, const char* otherwise = "cannot open file");

}  // namespace lumenkeep
