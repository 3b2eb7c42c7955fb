// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Everything lumenkeep-cli tells on standard error has one form, so that
// scripts and people find the file and the reason in the same place:
// "lumenkeep-cli: FILE: what happened", or "lumenkeep-cli: what happened"
// when no file is involved. The engine's texts keep their words inside it.
#pragma once

#include <string>

#include "cli/translation.h"
#include "engine/formats/impexp.h"

namespace lumenkeep::cli {

// What stands in the place of a file name for the standard streams.
// TRANSLATORS: said in the place of a file name, as in "lumenkeep-cli:
// standard input: cannot read the message".
constexpr char kStandardInputName[] = N_("standard input");
constexpr char kStandardOutputName[] = N_("standard output");

// Writes one line in the tool's form; `file` may be empty.
void Say(const std::string& file, const std::string& what);

// Says `what`, about `file` if given, and returns kExitUsage.
int Fail(const std::string& what);
int Fail(const std::string& file, const std::string& what);

// Says what was wrong with the command line, and where to look.
int WrongUsage(const std::string& what);

// Says what the engine reported and returns the exit status for it: its text
// and, where it knows, why, about `image` (read) or, for a failed save,
// `saved` (the image itself unless hide had an --output).
int EngineFailure(const ImpExp& engine, StatusCode status, const std::string& image, const std::string& saved);
int EngineFailure(const ImpExp& engine, StatusCode status, const std::string& image);

// The engine's text for a message too long for `image`, with the sizes:
// "Message exceeds file limit (400 of 370 bytes)"; `exact` false when the
// message is known only to be longer than `limit`.
int MessageTooLong(const std::string& image, unsigned long long length, bool exact, long long limit);

}  // namespace lumenkeep::cli
