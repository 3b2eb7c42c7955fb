// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line of lumenkeep-cli, parsed into a plain record.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumenkeep::cli {

enum class Command { Help, Version, Capacity, Hide, Reveal };

struct Options {
  Command command = Command::Help;
  std::string image;
  std::optional<std::string> messageFile;   // hide: "-" or absent means standard input
  std::optional<std::string> passwordFile;  // hide, reveal
  std::optional<std::string> output;        // hide: new carrier; reveal: message file
  bool sealed = false;                      // hide, capacity: the sealed format
};

struct ParseResult {
  std::optional<Options> options;  // set on success
  std::string error;               // otherwise what was wrong
};

// Parses the arguments after the program name.
ParseResult ParseArguments(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace lumenkeep::cli
