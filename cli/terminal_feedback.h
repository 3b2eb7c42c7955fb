// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What lumenkeep-cli says to a person at a terminal and never to a script:
// why it is busy, and how to end a message typed in.
#pragma once

namespace lumenkeep::cli {

// One line on standard error, when it is a terminal, while a sealed key is
// derived: the tool is silent for about a second otherwise.
void SayKeyDerivationOnTerminal();

// When standard input is a terminal, says on standard error how to end the
// message typed there.
void SayHowToEndATypedMessage();

}  // namespace lumenkeep::cli
