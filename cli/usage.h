// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What --help prints.
#pragma once

namespace lumenkeep::cli {

extern const char kUsage[];

}  // namespace lumenkeep::cli
