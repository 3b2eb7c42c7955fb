// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The exit statuses of lumenkeep-cli, as its manual lists them.
#pragma once

namespace lumenkeep::cli {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;  // wrong usage, or an I/O problem of the tool itself

// Maps an engine status below 1 to the tool's exit status: 2 minus the status.
inline int ExitCodeForStatus(int status) { return 2 - status; }

}  // namespace lumenkeep::cli
