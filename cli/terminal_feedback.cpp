// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal_feedback.h"

#include <unistd.h>

#include "cli/diagnostics.h"

namespace lumenkeep::cli {

void SayKeyDerivationOnTerminal() {
  if (::isatty(STDERR_FILENO)) Say("", "deriving the sealed carrier's key (about a second)...");
}

void SayHowToEndATypedMessage() {
  if (::isatty(STDIN_FILENO)) Say("", "type the message, then Ctrl-D at the start of a line to end it");
}

}  // namespace lumenkeep::cli
