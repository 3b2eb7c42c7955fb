// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/file_replace.h"

#include "base/translatable.h"

namespace lumenkeep {

const char kSavePartlyOverwritten[] = N_("the file may be partly overwritten");
// TRANSLATORS: %s is the path of the file that holds the complete new
// picture after a failed save.
const char kSaveKeptAs[] = N_("the complete new file is kept as %s");

namespace {

// What comes before the path in a Text() that names a kept copy.
std::string KeptCopyLead() {
  const std::string keptAs = kSaveKeptAs;
  return std::string(kSavePartlyOverwritten) + "; " + keptAs.substr(0, keptAs.find("%s"));
}

}  // namespace

std::string SaveFailure::Text() const {
  if (keptCopy.empty()) return problem;
  const std::string kept = KeptCopyLead() + keptCopy;
  return problem.empty() ? kept : problem + "; " + kept;
}

std::optional<SaveFailure> SaveFailure::FromKeptCopyText(const std::string& text) {
  // The problems are short fixed texts; the path, last, may hold anything.
  const std::string lead = KeptCopyLead();
  const std::size_t at = text.find(lead);
  if (at == std::string::npos || text.size() == at + lead.size()) return std::nullopt;
  if (at != 0 && (at < 2 || text.compare(at - 2, 2, "; ") != 0)) return std::nullopt;
  SaveFailure failure;
  failure.problem = at == 0 ? std::string() : text.substr(0, at - 2);
  failure.keptCopy = text.substr(at + lead.size());
  return failure;
}

}  // namespace lumenkeep
