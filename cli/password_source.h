// Where lumenkeep-cli takes the password from: a file, the environment, or the
// terminal. Never the command line.
#pragma once

#include <optional>
#include <string>

namespace lumenkeep::cli {

constexpr char kPasswordVariable[] = "LUMENKEEP_PASSWORD";

// The first line of the file at `path`, without its line ending ("\n" or
// "\r\n"). Empty optional when the file cannot be read.
std::optional<std::string> ReadPasswordFile(const std::string& path);

// Asks on the controlling terminal without echo; with `confirm`, asks twice
// and fails unless both answers match. `error` says why when it fails.
std::optional<std::string> AskPasswordOnTerminal(bool confirm, std::string* error);

// The password by the tool's rule: file, else environment, else terminal.
std::optional<std::string> ObtainPassword(const std::optional<std::string>& passwordFile, bool confirm,
                                          std::string* error);

}  // namespace lumenkeep::cli
