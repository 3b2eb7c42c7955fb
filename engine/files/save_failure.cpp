// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/file_replace.h"

namespace lumenkeep {

std::string SaveFailure::Text() const {
  if (keptCopy.empty()) return problem;
  const std::string kept = "the file may be partly overwritten; the complete new file is kept as " + keptCopy;
  return problem.empty() ? kept : problem + "; " + kept;
}

}  // namespace lumenkeep
