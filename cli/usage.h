// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What --help prints.
#pragma once

#include <string>

namespace lumenkeep::cli {

// In the user's language.
std::string UsageText();

}  // namespace lumenkeep::cli
