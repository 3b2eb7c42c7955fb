// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Running a piece of a test in a child process, where it may drop privileges
// or take resource limits without affecting the rest of the test run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumenkeep::test {

struct ChildOptions {
  bool unprivileged = false;     // run as nobody:nogroup when started as root
  long fileSizeLimit = -1;       // RLIMIT_FSIZE in bytes, -1 for none
  long memoryLimit = -1;         // RLIMIT_AS in bytes, -1 for none (sanitizers need it unset)
};

#ifndef _WIN32
// Runs `body` in a forked child and returns its result (0..255), or -1 when
// the child did not exit normally. SIGXFSZ is ignored in the child, so that a
// file size limit shows up as a failed write, as on a full disk.
int RunInChild(const ChildOptions& options, const std::function<int()>& body);
#endif

// The user id tests switch to for checks that root would pass anyway.
constexpr unsigned kNobodyUid = 65534;
constexpr unsigned kNogroupGid = 65534;

struct CommandResult {
  int exitCode = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

// Runs a program with arguments (no shell), feeding `input` to its standard
// input. `environment` entries ("NAME=value") replace the whole environment
// when `replaceEnvironment` is set, else are added to it. On Windows the
// arguments are quoted as the C runtime splits them, the child has no
// console, and `limits` are not applied.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::vector<std::string>& environment = {}, bool replaceEnvironment = false,
                         const ChildOptions& limits = {});

}  // namespace lumenkeep::test
