// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the pseudo-translation (tests/i18n/pseudo_po.py) makes of every
// message: ⟦the English text, lengthened⟧. A text shown with words outside
// the markers escaped translation.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace lumenkeep::test {

constexpr char kOpenMarker[] = "\xE2\x9F\xA6";   // ⟦
constexpr char kCloseMarker[] = "\xE2\x9F\xA7";  // ⟧

// `text` (UTF-8) less every marked span (nested ones too) and every one of
// `ours`, the parts that are not texts of the program (file names, what the
// user typed). Empty when `text` is empty.
inline std::string Unmarked(std::string text, std::vector<std::string> ours = {}) {
  // Longest first: one part may hold another ("zlib License", "zlib").
  std::sort(ours.begin(), ours.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& part : ours) {
    for (size_t at = part.empty() ? std::string::npos : text.find(part); at != std::string::npos;
         at = text.find(part, at)) {
      text.erase(at, part.size());
    }
  }
  // Innermost first: a marked text may hold another (a translated unit in a
  // translated caption).
  for (;;) {
    const size_t close = text.find(kCloseMarker);
    if (close == std::string::npos) break;
    const size_t open = text.rfind(kOpenMarker, close);
    if (open == std::string::npos) break;
    text.erase(open, close + 3 - open);
  }
  return text;
}

// The words of `text` outside the markers and `ours`: letters that some
// message gave without translation. Digits, spaces and punctuation between
// marked parts are the program's joints ("lumenkeep-cli: FILE: ", "(", ")").
inline std::string EscapedWords(const std::string& text, const std::vector<std::string>& ours = {}) {
  const std::string rest = Unmarked(text, ours);
  for (unsigned char c : rest) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) return rest;
  }
  return std::string();
}

}  // namespace lumenkeep::test
