// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/options.h"

#include <gtest/gtest.h>

namespace lumenkeep::cli {
namespace {

TEST(ParseArguments, AcceptsEachCommandWithItsOptions) {
  auto hide = ParseArguments({"hide", "a.png", "--message-file", "m.txt", "--password-file", "p", "--output", "b.bmp"});
  ASSERT_TRUE(hide.options) << hide.error;
  EXPECT_EQ(hide.options->command, Command::Hide);
  EXPECT_EQ(hide.options->image, "a.png");
  EXPECT_EQ(hide.options->messageFile.value_or(""), "m.txt");
  EXPECT_EQ(hide.options->passwordFile.value_or(""), "p");
  EXPECT_EQ(hide.options->output.value_or(""), "b.bmp");

  auto reveal = ParseArguments({"reveal", "--output", "out.txt", "a.png"});
  ASSERT_TRUE(reveal.options) << reveal.error;
  EXPECT_EQ(reveal.options->command, Command::Reveal);
  EXPECT_EQ(reveal.options->image, "a.png");

  auto capacity = ParseArguments({"capacity", "--", "-odd name.png"});
  ASSERT_TRUE(capacity.options) << capacity.error;
  EXPECT_EQ(capacity.options->image, "-odd name.png");

  auto version = ParseArguments({"--version"});
  ASSERT_TRUE(version.options) << version.error;
  EXPECT_EQ(version.options->command, Command::Version);

  EXPECT_FALSE(hide.options->sealed);
  auto sealedHide = ParseArguments({"hide", "--sealed", "a.png"});
  ASSERT_TRUE(sealedHide.options) << sealedHide.error;
  EXPECT_TRUE(sealedHide.options->sealed);
  auto sealedCapacity = ParseArguments({"capacity", "a.png", "--sealed"});
  ASSERT_TRUE(sealedCapacity.options) << sealedCapacity.error;
  EXPECT_TRUE(sealedCapacity.options->sealed);

  auto help = ParseArguments({"hide", "--help"});
  ASSERT_TRUE(help.options);
  EXPECT_EQ(help.options->command, Command::Help);
}

TEST(ParseArguments, RefusesWrongUsageWithAReason) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"conceal", "a.png"},
      {"hide"},
      {"hide", "a.png", "b.png"},
      {"hide", "a.png", "--password", "secret"},  // never from the command line
      {"hide", "a.png", "--output"},
      {"hide", "a.png", "--output", "x.png", "--output", "y.png"},
      {"reveal", "a.png", "--message-file", "m"},
      {"capacity", "a.png", "--password-file", "p"},
      {"--version", "a.png"},
      {"reveal", "a.png", "--version"},
      {"reveal", "a.png", "--sealed"},  // reveal recognises the format itself
      {"hide", "a.png", "--sealed", "--sealed"},
  };
  for (const auto& args : wrong) {
    const ParseResult r = ParseArguments(args);
    EXPECT_FALSE(r.options) << (args.empty() ? "(nothing)" : args[0]);
    EXPECT_FALSE(r.error.empty());
  }
}

}  // namespace
}  // namespace lumenkeep::cli
