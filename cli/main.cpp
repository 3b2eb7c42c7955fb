// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <csignal>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/password_source.h"
#include "engine/formats/impexp.h"

int main(int argc, char** argv) {
  // A file size limit must show up as a failed save, not kill the tool mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl-C, a kill or a closed terminal leave neither a terminal without echo
  // nor temporary files behind.
  lumenkeep::HandleInterruptions(&lumenkeep::cli::RestoreTerminalAfterInterruption);
  return lumenkeep::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc));
}
