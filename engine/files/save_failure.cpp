// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/file_replace.h"

#include "base/kept_copy_text.h"

namespace lumenkeep {

std::string SaveFailure::Text() const {
  if (keptCopy.empty()) return problem;
  return ComposeKeptCopyText({problem, keptCopy});
}

}  // namespace lumenkeep
