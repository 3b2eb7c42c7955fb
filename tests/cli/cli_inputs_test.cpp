// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What lumenkeep-cli reads and writes besides the image: messages and
// passwords are read only as far as they can be used, a read error is an
// error, an empty password never protects a new carrier, and a revealed
// message is written for its owner's eyes only.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/formats/impexp.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep {
namespace {

using test::ChildOptions;
using test::CommandResult;
using test::ReadFileBytes;

class CliInputs : public test::CliFixture {
 protected:
  std::string Write(const std::string& name, const std::string& contents) {
    const std::string path = dir_.File(name);
    std::ofstream(path, std::ios::binary) << contents;
#ifndef _WIN32
    ::chmod(path.c_str(), 0600);  // as a password file should be
#endif
    return path;
  }
};

// Runs `run` with `folder` as the working folder, which children inherit.
template <typename Run>
auto InFolder(const std::string& folder, Run run) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  auto result = run();
  std::filesystem::current_path(before);
  return result;
}

// Without sanitizers, which need the address space, a memory limit turns
// reading without end into a failure to allocate.
ChildOptions LimitedMemory() {
  ChildOptions limits;
#if !defined(__SANITIZE_ADDRESS__)
  limits.memoryLimit = 256L << 20;
#endif
  return limits;
}

TEST_F(CliInputs, MessageIsReadOnlyAsFarAsTheImageCouldHoldAndReadErrorsFail) {
  const int32_t capacity = CreateEngine(image_, "")->Capacity();
  ASSERT_GT(capacity, 0);
  const std::string folder = dir_.File("notes");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  // A gigabyte that takes no room on disk.
  const std::string huge = dir_.File("huge.bin");
  std::ofstream(huge, std::ios::binary).close();
  std::filesystem::resize_file(huge, 1L << 30);
  // By how much, where the input's length can be known: a file's size, or a
  // pipe read to its end. /dev/zero never ends.
  const auto tooLong = [&](const std::string& sizes) {
    return "lumenkeep-cli: " + image_ + ": Message exceeds file limit (" + sizes + " bytes)\n";
  };
  const std::string ofCapacity = " of " + std::to_string(capacity);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string err;
  } cases[] = {
      {"a folder", {"--message-file", folder}, "", 1,
       "lumenkeep-cli: " + folder + ": cannot read the message: is a folder\n"},
      {"a missing file", {"--message-file", dir_.File("absent")}, "", 1,
       "lumenkeep-cli: " + dir_.File("absent") + ": cannot read the message: no such file\n"},
#ifndef _WIN32
      {"/dev/zero", {"--message-file", "/dev/zero"}, "", 5, tooLong("more than " + std::to_string(capacity))},
#endif
      {"a sparse gigabyte", {"--message-file", huge}, "", 5, tooLong(std::to_string(1L << 30) + ofCapacity)},
      {"standard input far beyond the image", {}, std::string(100000, 'm'), 5, tooLong("100000" + ofCapacity)},
      {"standard input just beyond the image", {}, std::string(static_cast<std::size_t>(capacity) + 1, 'm'), 5,
       tooLong(std::to_string(capacity + 1) + ofCapacity)},
  };
  const auto before = ReadFileBytes(image_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"hide", image_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandResult r = Cli(args, c.input, {"LUMENKEEP_PASSWORD=pw"}, LimitedMemory());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadFileBytes(image_), before);
  }
  // The longest message that fits still does.
  const std::string longest(static_cast<std::size_t>(capacity), 'm');
  ASSERT_EQ(Cli({"hide", image_}, longest, {"LUMENKEEP_PASSWORD=pw"}).exitCode, 0);
  EXPECT_EQ(Cli({"reveal", image_}, "", {"LUMENKEEP_PASSWORD=pw"}).out, longest);
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"carrier.png", "huge.bin", "notes", "password.txt"}));
}

TEST_F(CliInputs, PasswordsAreBoundedAndNeverEmptyForHiding) {
  const std::string limit(64 * 1024, 'p');
  const std::string folder = dir_.File("keys");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string tooLong = "the password is longer than 64 KiB";
  const std::string empty = "lumenkeep-cli: an empty password is refused: anyone could read the message\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exitCode;
    std::string err;
  } cases[] = {
      {"empty file", {"--password-file", Write("empty", "")}, {}, 1, empty},
      {"empty first line", {"--password-file", Write("newline", "\nsecond")}, {}, 1, empty},
      {"empty first line, CRLF", {"--password-file", Write("crlf", "\r\n")}, {}, 1, empty},
      {"empty variable", {}, {"LUMENKEEP_PASSWORD="}, 1, empty},
#ifndef _WIN32
      {"/dev/zero", {"--password-file", "/dev/zero"}, {}, 1, "lumenkeep-cli: /dev/zero: " + tooLong + "\n"},
#endif
      {"a line one byte too long", {"--password-file", Write("long", limit + "p\n")}, {}, 1,
       "lumenkeep-cli: " + dir_.File("long") + ": " + tooLong + "\n"},
#ifndef _WIN32  // Windows keeps no variable longer than 32767 characters
      {"a variable one byte too long", {}, {"LUMENKEEP_PASSWORD=" + limit + "p"}, 1,
       "lumenkeep-cli: LUMENKEEP_PASSWORD: " + tooLong + "\n"},
#endif
      {"a folder", {"--password-file", folder}, {}, 1,
       "lumenkeep-cli: " + folder + ": cannot read the password: is a folder\n"},
      {"the longest line", {"--password-file", Write("longest", limit + "\r\nrest")}, {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = ReadFileBytes(image_);
    std::vector<std::string> args = {"hide", image_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandResult r = Cli(args, "message", c.env, LimitedMemory());
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, c.err);
    if (c.exitCode != 0) {
      EXPECT_EQ(ReadFileBytes(image_), before);
    }
  }
  auto longest = CreateEngine(image_, limit);
  ASSERT_EQ(longest->Extract(), StatusOk);
  EXPECT_EQ(longest->Message(), "message");
}

TEST_F(CliInputs, RevealStillOpensCarriersHiddenWithAnEmptyPassword) {
  ASSERT_EQ(CreateEngine(image_, "")->Embed("found without a password"), StatusOk);
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--password-file", Write("empty", "")}, std::vector<std::string>{}}) {
    std::vector<std::string> args = {"reveal", image_};
    args.insert(args.end(), extra.begin(), extra.end());
    const CommandResult r = Cli(args, "", {"LUMENKEEP_PASSWORD="});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "found without a password");
  }
}

#ifndef _WIN32
// File modes and the umask; on Windows a new file's access is its folder's.
TEST_F(CliInputs, RevealedMessageFileIsPrivateUnlessItAlreadyExisted) {
  ASSERT_EQ(CreateEngine(image_, "pw")->Embed("plaintext"), StatusOk);
  const std::string fresh = dir_.File("fresh.txt");
  const std::string existing = Write("existing.txt", "old");
  ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
  const mode_t oldMask = ::umask(022);  // the usual mask, which leaves new files readable by all
  const CommandResult toFresh = Cli({"reveal", image_, "--output", fresh}, "", {"LUMENKEEP_PASSWORD=pw"});
  const CommandResult toExisting = Cli({"reveal", image_, "--output", existing}, "", {"LUMENKEEP_PASSWORD=pw"});
  ::umask(oldMask);
  ASSERT_EQ(toFresh.exitCode, 0) << toFresh.err;
  ASSERT_EQ(toExisting.exitCode, 0) << toExisting.err;
  struct stat st;
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(existing.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFileBytes(fresh), ReadFileBytes(existing));
}
#endif  // _WIN32

TEST_F(CliInputs, ARevealedMessageFileThatCannotBeWrittenSaysWhy) {
  ASSERT_EQ(CreateEngine(image_, "pw")->Embed("plaintext"), StatusOk);
  const std::string nowhere = dir_.File("missing/message.txt");
  const CommandResult r = Cli({"reveal", image_, "--output", nowhere}, "", {"LUMENKEEP_PASSWORD=pw"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "lumenkeep-cli: " + nowhere + ": cannot write the message: no such folder\n");
  EXPECT_EQ(r.out, "");
}

// "-" is standard input for the message and the password files, standard
// output for reveal's --output; a file named "-" is reached as "./-".
TEST_F(CliInputs, DashIsAStandardStreamAndDotSlashDashAFile) {
  ASSERT_EQ(CreateEngine(image_, "correct horse")->Embed("hidden before"), StatusOk);
  const std::string copy = dir_.File("copy.png");
  test::WriteFileBytes(copy, ReadFileBytes(image_));
  Write("message.txt", "from a file");
  const std::string dash = dir_.File("-");
  const struct {
    const char* what;
    std::vector<std::string> args;  // run in the test's folder
    std::string input;
    int exitCode;
    std::string out;
    std::string revealed;     // what copy.png then holds, under "correct horse"
    std::string dashFile;     // what the file named "-" then holds
  } cases[] = {
      {"password from standard input", {"reveal", "copy.png", "--password-file", "-"}, "correct horse\n", 0,
       "hidden before", "hidden before", ""},
      {"message to standard output", {"reveal", "copy.png", "--password-file=password.txt", "-o", "-"}, "", 0,
       "hidden before", "hidden before", ""},
      {"message file '-' is standard input", {"hide", "copy.png", "--message-file=-", "--password-file=password.txt"},
       "piped", 0, "", "piped", ""},
      {"password from standard input, message from a file",
       {"hide", "copy.png", "--message-file", "message.txt", "--password-file=-"}, "correct horse\r\n", 0, "",
       "from a file", ""},
      {"./- is a file to write", {"reveal", "copy.png", "--password-file", "password.txt", "--output", "./-"}, "", 0,
       "", "from a file", "from a file"},
      {"./- is a file to read", {"hide", "copy.png", "--message-file", "./-", "--password-file", "password.txt"},
       "not read", 0, "", "from a file", "from a file"},
      {"both from standard input", {"hide", "copy.png", "--password-file", "-"}, "correct horse\nmessage", 1, "",
       "from a file", "from a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult r = InFolder(dir_.path(), [&] { return Cli(c.args, c.input); });
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    auto engine = CreateEngine(copy, "correct horse");
    ASSERT_EQ(engine->Extract(), StatusOk);
    EXPECT_EQ(engine->Message(), c.revealed);
    const auto dashBytes = ReadFileBytes(dash);
    EXPECT_EQ(std::string(dashBytes.begin(), dashBytes.end()), c.dashFile);
  }
}

#ifndef _WIN32
// Windows has no mode bits for other users (see password_source.cpp).
// As ssh does for keys: a password file others can read is used, with a word.
TEST_F(CliInputs, APasswordFileOthersCanReadIsUsedWithAWarning) {
  ASSERT_EQ(CreateEngine(image_, "correct horse")->Embed("readable"), StatusOk);
  const struct {
    mode_t mode;
    bool warned;
  } cases[] = {{0600, false}, {0400, false}, {0700, false}, {0640, true}, {0604, true}, {0644, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(passwordFile_.c_str(), c.mode), 0);
    const CommandResult r = Cli({"reveal", image_, "--password-file", passwordFile_});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "readable");
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
    EXPECT_EQ(r.err, c.warned ? "lumenkeep-cli: " + passwordFile_ + ": warning: other users can read this password " +
                                    "file (mode " + mode + "); chmod 600 it\n"
                              : "");
  }
}
#endif  // _WIN32

}  // namespace
}  // namespace lumenkeep
