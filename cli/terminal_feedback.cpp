// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal_feedback.h"

#include <unistd.h>

#include "cli/diagnostics.h"
#ifdef _WIN32
#include "cli/windows_console.h"
#endif

namespace lumenkeep::cli {
namespace {

#ifdef _WIN32
// _isatty takes the NUL device for a terminal too.
bool IsTerminal(int fd) { return IsConsole(fd); }
constexpr char kHowToEnd[] = "type the message, then Ctrl-Z and Enter at the start of a line to end it";
#else
bool IsTerminal(int fd) { return ::isatty(fd) != 0; }
constexpr char kHowToEnd[] = "type the message, then Ctrl-D at the start of a line to end it";
#endif

}  // namespace

void SayKeyDerivationOnTerminal() {
  if (IsTerminal(STDERR_FILENO)) Say("", "deriving the sealed carrier's key (about a second)...");
}

void SayHowToEndATypedMessage() {
  if (IsTerminal(STDIN_FILENO)) Say("", kHowToEnd);
}

}  // namespace lumenkeep::cli
