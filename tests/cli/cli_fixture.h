// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// lumenkeep-cli run as a user runs it: a real process, a fresh folder with a
// small carrier and a password file, a clean environment.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep::test {

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = dir_.File("carrier.png");
    WritePng(image_, 40, 40, PngKind::Rgb, 8, PhotoLike());
    passwordFile_ = dir_.File("password.txt");
    std::ofstream(passwordFile_, std::ios::binary) << "correct horse\r\nsecond line ignored\n";
#ifndef _WIN32
    ::chmod(passwordFile_.c_str(), 0600);  // others reading it would be warned of
#endif
  }

  CommandResult Cli(std::vector<std::string> args, const std::string& input = "",
                    std::vector<std::string> env = {}, const ChildOptions& limits = {},
                    const std::string& program = LUMENKEEP_CLI_PATH) {
    args.insert(args.begin(), program);
#ifdef _WIN32
    // Where the system's libraries are found.
    if (const char* root = std::getenv("SystemRoot")) env.push_back(std::string("SystemRoot=") + root);
#else
    env.push_back("PATH=/usr/bin:/bin");
#endif
    return RunCommand(args, input, env, /*replaceEnvironment=*/true, limits);
  }

  TempDir dir_;
  std::string image_;
  std::string passwordFile_;
};

}  // namespace lumenkeep::test
