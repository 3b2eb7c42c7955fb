// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The three commands of lumenkeep-cli on top of the hiding engine.
#pragma once

#include <string>
#include <vector>

namespace lumenkeep::cli {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;  // wrong usage, or an I/O problem of the tool itself

// Maps an engine status below 1 to the tool's exit status: 2 minus the status.
inline int ExitCodeForStatus(int status) { return 2 - status; }

// Runs the tool with the arguments after the program name; returns the exit status.
int RunCli(const std::vector<std::string>& args);

}  // namespace lumenkeep::cli
