// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The words of a save that failed while the new picture was copied over the
// old one in place, after keeping the complete new file beside it. The engine
// puts them together in English; the front ends take them apart again and
// tell each part in the user's words, the kept file's path as it is.
#pragma once

#include <optional>
#include <string>

#include "base/translatable.h"

namespace lumenkeep {

inline constexpr const char* kSavePartlyOverwritten = N_("the file may be partly overwritten");
// TRANSLATORS: %s is the path of the file that holds the complete new
// picture after a failed save.
inline constexpr const char* kSaveKeptAs = N_("the complete new file is kept as %s");

struct KeptCopyText {
  std::string problem;   // why the save failed; may be empty
  std::string keptCopy;  // the path of the complete new file
};

namespace kept_copy_detail {

// What comes before the path.
inline std::string Lead() {
  const std::string keptAs = kSaveKeptAs;
  return std::string(kSavePartlyOverwritten) + "; " + keptAs.substr(0, keptAs.find("%s"));
}

}  // namespace kept_copy_detail

// "PROBLEM; the file may be partly overwritten; the complete new file is
// kept as PATH", without "PROBLEM; " when the problem is empty.
inline std::string ComposeKeptCopyText(const KeptCopyText& parts) {
  const std::string kept = kept_copy_detail::Lead() + parts.keptCopy;
  return parts.problem.empty() ? kept : parts.problem + "; " + kept;
}

// The parts of a text ComposeKeptCopyText made; nothing for any other text.
// (The problems are short fixed texts; the path, last, may hold anything.)
inline std::optional<KeptCopyText> ParseKeptCopyText(const std::string& text) {
  const std::string lead = kept_copy_detail::Lead();
  const std::size_t at = text.find(lead);
  if (at == std::string::npos || text.size() == at + lead.size()) return std::nullopt;
  if (at != 0 && (at < 2 || text.compare(at - 2, 2, "; ") != 0)) return std::nullopt;
  return KeptCopyText{at == 0 ? std::string() : text.substr(0, at - 2), text.substr(at + lead.size())};
}

}  // namespace lumenkeep
