// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/terminal_feedback.h"

#include <unistd.h>

#include "cli/diagnostics.h"
#include "cli/translation.h"
#ifdef _WIN32
#include "cli/windows_console.h"
#endif

namespace lumenkeep::cli {
namespace {

#ifdef _WIN32
// _isatty takes the NUL device for a terminal too.
bool IsTerminal(int fd) { return IsConsole(fd); }
// TRANSLATORS: Ctrl-Z and Enter are the keys' names on the keyboard.
constexpr char kHowToEnd[] = N_("type the message, then Ctrl-Z and Enter at the start of a line to end it");
#else
bool IsTerminal(int fd) { return ::isatty(fd) != 0; }
// TRANSLATORS: Ctrl-D is the keys' name on the keyboard.
constexpr char kHowToEnd[] = N_("type the message, then Ctrl-D at the start of a line to end it");
#endif

}  // namespace

void SayKeyDerivationOnTerminal() {
  if (IsTerminal(STDERR_FILENO)) Say("", _("deriving the sealed carrier's key (about a second)..."));
}

void SayHowToEndATypedMessage() {
  if (IsTerminal(STDIN_FILENO)) Say("", _(kHowToEnd));
}

}  // namespace lumenkeep::cli
