// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The three commands of lumenkeep-cli on top of the hiding engine.
#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.h"

namespace lumenkeep::cli {

// Runs the tool with the arguments after the program name; returns the exit status.
int RunCli(const std::vector<std::string>& args);

}  // namespace lumenkeep::cli
