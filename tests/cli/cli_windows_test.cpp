// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// lumenkeep-cli.exe as a Windows user runs it: names and passwords in any
// script, whatever the code page, and messages that are bytes, not text, on
// their way through pipes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/formats/impexp.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep {
namespace {

using test::CommandResult;

// Characters no ANSI code page holds all of, one outside the 16-bit range.
constexpr char kUnicode[] = u8"Zürich 東京 Ωμέγα 🗝";

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::u8path(utf8); }

// File contents, reached by the name's UTF-16 form.
std::string Contents(const std::string& utf8Path) {
  std::ifstream in(PathOf(utf8Path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string& utf8Path, const std::string& bytes) {
  std::ofstream(PathOf(utf8Path), std::ios::binary) << bytes;
}

class CliWindows : public test::CliFixture {};

TEST_F(CliWindows, UnicodeFileNamesMessagesAndPasswordsSurviveHideAndReveal) {
  const std::string unicode = kUnicode;
  const std::string message = "message " + unicode + "\r\n";
  const struct {
    const char* what;
    std::string image;          // copy of the carrier under this name
    std::string messageFile;    // message put there
    std::string passwordFile;   // empty: the password comes from the environment
    std::string password;
    std::string output;         // reveal --output
  } cases[] = {
      {"names", "picture " + unicode + ".png", "note " + unicode + ".txt", "key " + unicode + ".txt", "plain",
       "revealed " + unicode + ".txt"},
      {"password in a file", "p.png", "m.txt", "k.txt", "pass " + unicode, "o.txt"},
      {"password in the environment", "e.png", "m.txt", "", "pass " + unicode, "o.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = dir_.File(c.image);
    test::WriteFileBytes(image, test::ReadFileBytes(image_));
    Put(dir_.File(c.messageFile), message);
    std::vector<std::string> env;
    std::vector<std::string> passwordArgs;
    if (c.passwordFile.empty()) {
      env.push_back("LUMENKEEP_PASSWORD=" + c.password);
    } else {
      Put(dir_.File(c.passwordFile), c.password + "\r\n");
      passwordArgs = {"--password-file", dir_.File(c.passwordFile)};
    }
    std::vector<std::string> hide = {"hide", image, "--message-file", dir_.File(c.messageFile)};
    hide.insert(hide.end(), passwordArgs.begin(), passwordArgs.end());
    const CommandResult hidden = Cli(hide, "", env);
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err;
    EXPECT_EQ(hidden.err, "");

    // The password is the UTF-8 of what was given, as on Linux: the picture
    // opens under it here, reached by a plain name.
    const std::string copy = dir_.File("copy.png");
    test::WriteFileBytes(copy, test::ReadFileBytes(image));
    auto engine = CreateEngine(copy, c.password);
    ASSERT_EQ(engine->Extract(), StatusOk);
    EXPECT_EQ(engine->Message(), message);

    std::vector<std::string> reveal = {"reveal", image};
    reveal.insert(reveal.end(), passwordArgs.begin(), passwordArgs.end());
    const CommandResult toOutput = Cli(reveal, "", env);
    EXPECT_EQ(toOutput.exitCode, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, message);

    reveal.insert(reveal.end(), {"--output", dir_.File(c.output)});
    const CommandResult toFile = Cli(reveal, "", env);
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(Contents(dir_.File(c.output)), message);
  }
}

TEST_F(CliWindows, MessagesPassThroughStandardStreamsByteForByte) {
  // Line ends of both kinds, a lone "\r", Ctrl-Z (the end of a text stream),
  // a zero and bytes that are no UTF-8.
  const std::string message("one\r\ntwo\nthree\r\x1A four\0\xFF\xFE\r\n\n", 25);
  const struct {
    const char* what;
    std::vector<std::string> hide;
    std::vector<std::string> reveal;
  } cases[] = {
      {"standard input and output", {"hide", image_}, {"reveal", image_}},
      {"'-' for both", {"hide", image_, "--message-file", "-"}, {"reveal", image_, "--output", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult hidden = Cli(c.hide, message, {"LUMENKEEP_PASSWORD=pw"});
    ASSERT_EQ(hidden.exitCode, 0) << hidden.err;
    auto engine = CreateEngine(image_, "pw");
    ASSERT_EQ(engine->Extract(), StatusOk);
    EXPECT_EQ(engine->Message(), message);
    const CommandResult revealed = Cli(c.reveal, "", {"LUMENKEEP_PASSWORD=pw"});
    EXPECT_EQ(revealed.exitCode, 0) << revealed.err;
    EXPECT_EQ(revealed.out, message);
  }
  // The password's line from standard input loses its "\r\n" and nothing else.
  const CommandResult piped = Cli({"reveal", image_, "--password-file", "-"}, "pw\r\nnot read");
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out, message);
}

TEST_F(CliWindows, RevealOutputCreatesTheFileOrReplacesIt) {
  ASSERT_EQ(CreateEngine(image_, "pw")->Embed("plain\ntext\r\n"), StatusOk);
  const std::string fresh = dir_.File("fresh " + std::string(kUnicode) + ".txt");
  const std::string existing = dir_.File("existing.txt");
  Put(existing, std::string(1000, 'o'));
  for (const std::string& output : {fresh, existing}) {
    SCOPED_TRACE(output);
    const CommandResult r = Cli({"reveal", image_, "-o", output}, "", {"LUMENKEEP_PASSWORD=pw"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Contents(output), "plain\ntext\r\n");
  }
  EXPECT_EQ(dir_.Entries().size(), 4u);  // carrier, password, the two outputs: no temporary left
}

TEST_F(CliWindows, AMissingFileIsNamedInTheErrorAsGiven) {
  const std::string missing = dir_.File("missing " + std::string(kUnicode) + ".png");
  const std::string absent = dir_.File("absent " + std::string(kUnicode) + ".txt");
  const struct {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {"image", {"reveal", missing}, 3, missing + ": Failed to load image: no such file"},
      {"message file", {"hide", image_, "--message-file", absent}, 1, absent + ": cannot read the message: no such file"},
      {"password file", {"reveal", image_, "--password-file", absent}, 1,
       absent + ": cannot read the password: no such file"},
      {"folder of the output", {"reveal", image_, "--output", dir_.File("none/out.txt")}, 1,
       dir_.File("none/out.txt") + ": cannot write the message: no such folder"},
  };
  ASSERT_EQ(CreateEngine(image_, "pw")->Embed("m"), StatusOk);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult r = Cli(c.args, "", {"LUMENKEEP_PASSWORD=pw"});
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, "lumenkeep-cli: " + c.err + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliWindows, ArgumentsWithSpacesQuotesAndBackslashesArriveWhole) {
  // The C runtime's quoting rules: spaces, a quote, a backslash before the
  // closing quote, an empty argument. An argument split or merged wrongly
  // changes the error, or the file read.
  const std::string folder = dir_.File("a b");
  ASSERT_TRUE(std::filesystem::create_directory(PathOf(folder)));
  const std::string image = folder + "/c d.png";
  test::WriteFileBytes(image, test::ReadFileBytes(image_));
  const std::string capacity = std::to_string(CreateEngine(image_, "")->Capacity()) + "\n";
  const std::string quoted = dir_.File("say \"hi\"\\.txt");
  const struct {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;  // how it begins
  } cases[] = {
      {"spaces", {"capacity", image}, 0, capacity, ""},
      {"a trailing backslash", {"hide", image_, "--message-file", folder + "\\", "--sealed"}, 1, "",
       "lumenkeep-cli: " + folder + "\\: cannot read the message: is a folder\n"},
      {"quotes", {"hide", image_, "--message-file", quoted, "--sealed"}, 1, "",
       "lumenkeep-cli: " + quoted + ": cannot read the message: "},
      {"empty", {"capacity", "", "--sealed"}, 3, "", "lumenkeep-cli: Failed to load image: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult r = Cli(c.args, "", {"LUMENKEEP_PASSWORD=pw"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  }
}

}  // namespace
}  // namespace lumenkeep
