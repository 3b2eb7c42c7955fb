// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The password typed on a terminal: lumenkeep-cli runs on a pseudo-terminal
// here, as in an interactive shell.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "engine/formats/impexp.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep {
namespace {

struct TerminalRun {
  int exitCode = -1;
  std::string screen;  // everything the program wrote to the terminal
};

// Starts the tool on a fresh pseudo-terminal, with no password in its
// environment; `master` is the terminal's other end.
pid_t StartOnTerminal(const std::vector<std::string>& args, int* master) {
  const pid_t pid = forkpty(master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = LUMENKEEP_CLI_PATH;
    argv.push_back(&program[0]);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    unsetenv("LUMENKEEP_PASSWORD");
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Runs the tool on a fresh pseudo-terminal; each time the screen shows
// `prompt`, types the next answer and Enter (an answer that ends in Ctrl-D
// is typed as it is).
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::string& prompt,
                          std::vector<std::string> answers) {
  int master = -1;
  const pid_t pid = StartOnTerminal(args, &master);
  TerminalRun run;
  std::size_t promptsSeen = 0;
  while (true) {
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    run.screen.append(buffer, static_cast<std::size_t>(n));
    std::size_t prompts = 0;
    for (std::size_t at = run.screen.find(prompt); at != std::string::npos; at = run.screen.find(prompt, at + 1)) {
      ++prompts;
    }
    while (promptsSeen < prompts && !answers.empty()) {
      const std::string line = answers.front() + (answers.front().back() == '\x04' ? "" : "\n");
      answers.erase(answers.begin());
      if (write(master, line.data(), line.size()) < 0) break;
      ++promptsSeen;
    }
  }
  // Never wait forever for a program stuck at a prompt.
  int status = 0;
  bool exited = false;
  for (int i = 0; i < 200 && !exited; ++i) {
    exited = waitpid(pid, &status, WNOHANG) == pid;
    if (!exited) usleep(25000);
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// An image and a two-byte message file for one test.
class CliTerminal : public ::testing::Test {
 protected:
  CliTerminal() {
    test::WritePng(image, 30, 30, test::PngKind::Rgb, 8, test::PhotoLike());
    test::WriteFileBytes(message, {'h', 'i'});
    test::WriteFileBytes(password, {'p', 'w', '\n'});
    chmod(password.c_str(), 0600);
  }

  test::TempDir dir;
  const std::string image = dir.File("c.png");
  const std::string message = dir.File("m.txt");
  const std::string password = dir.File("pw.txt");
};

TEST_F(CliTerminal, SaysSoWhileASealedKeyIsDerived) {
  // Real cost: two of the runs derive a key for about a second.
  ASSERT_EQ(CreateEngine(image, "pw")->Embed("default"), StatusOk);
  const std::string notice = "lumenkeep-cli: deriving the sealed carrier's key (about a second)...";
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool said;
  } cases[] = {
      {"a default-format reveal derives none", {"reveal", image, "--password-file", password}, false},
      {"a sealed hide", {"hide", image, "--sealed", "--message-file", message, "--password-file", password}, true},
      {"a sealed reveal", {"reveal", image, "--password-file", password}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TerminalRun run = RunOnTerminal(c.args, "never asked", {});
    EXPECT_EQ(run.exitCode, 0) << run.screen;
    const std::size_t at = run.screen.find(notice);
    EXPECT_EQ(at != std::string::npos, c.said) << run.screen;
    if (at != std::string::npos) {
      EXPECT_EQ(run.screen.find(notice, at + 1), std::string::npos) << "said more than once";
    }
  }
}

TEST_F(CliTerminal, HideSaysHowToEndAMessageTypedOnTheTerminal) {
  const TerminalRun hide =
      RunOnTerminal({"hide", image, "--password-file", password}, "Ctrl-D", {"typed\nwords\n\x04"});
  EXPECT_EQ(hide.exitCode, 0) << hide.screen;
  EXPECT_NE(hide.screen.find("lumenkeep-cli: type the message, then Ctrl-D at the start of a line to end it"),
            std::string::npos)
      << hide.screen;
  auto engine = CreateEngine(image, "pw");
  ASSERT_EQ(engine->Extract(), StatusOk);
  EXPECT_EQ(engine->Message(), "typed\nwords\n");
}

TEST_F(CliTerminal, AsksTwiceWithoutEchoForHideAndOnceForReveal) {

  const TerminalRun hide = RunOnTerminal({"hide", image, "--message-file", message}, "assword: ",
                                         {"typed secret", "typed secret"});
  EXPECT_EQ(hide.exitCode, 0) << hide.screen;
  EXPECT_NE(hide.screen.find("Repeat password: "), std::string::npos);
  EXPECT_EQ(hide.screen.find("typed secret"), std::string::npos) << "the password was echoed";
  auto engine = CreateEngine(image, "typed secret");
  ASSERT_EQ(engine->Extract(), StatusOk);
  EXPECT_EQ(engine->Message(), "hi");

  const TerminalRun reveal = RunOnTerminal({"reveal", image}, "assword: ", {"typed secret"});
  EXPECT_EQ(reveal.exitCode, 0);
  EXPECT_NE(reveal.screen.find("hi"), std::string::npos);
  EXPECT_EQ(reveal.screen.find("Repeat"), std::string::npos);
}

TEST_F(CliTerminal, MismatchedRepetitionIsRefused) {
  const auto before = test::ReadFileBytes(image);
  const TerminalRun hide =
      RunOnTerminal({"hide", image, "--message-file", message}, "assword: ", {"first try", "first trx"});
  EXPECT_EQ(hide.exitCode, 1);
  EXPECT_NE(hide.screen.find("do not match"), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(image), before);
}

TEST_F(CliTerminal, EmptyPasswordIsRefusedForHideWithoutAskingAgain) {
  const auto before = test::ReadFileBytes(image);
  const TerminalRun hide = RunOnTerminal({"hide", image, "--message-file", message}, "assword: ", {""});
  EXPECT_EQ(hide.exitCode, 1);
  EXPECT_NE(hide.screen.find("an empty password is refused"), std::string::npos) << hide.screen;
  EXPECT_EQ(hide.screen.find("Repeat password: "), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(image), before);
}

// Stops the tool at its password prompt, by Ctrl-C typed on the terminal or
// by a signal from elsewhere, and reports the terminal's echo setting after.
struct Interrupted {
  int signal = 0;  // what ended the tool
  bool echo = false;
  std::string screen;
};

Interrupted InterruptAtPrompt(const std::vector<std::string>& args, const std::string& how) {
  int master = -1;
  const pid_t pid = StartOnTerminal(args, &master);
  Interrupted result;
  bool sent = false;
  while (!sent) {
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, 10000) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    result.screen.append(buffer, static_cast<std::size_t>(n));
    if (result.screen.find("Password: ") == std::string::npos) continue;
    // Echo is off while the prompt waits; check that the test can see it.
    termios settings;
    if (tcgetattr(master, &settings) != 0 || (settings.c_lflag & ECHO) != 0) break;
    if (how == "Ctrl-C") {
      const char interrupt = '\x03';
      sent = write(master, &interrupt, 1) == 1;
    } else {
      sent = kill(pid, SIGTERM) == 0;
    }
  }
  if (!sent) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  termios after;
  result.echo = tcgetattr(master, &after) == 0 && (after.c_lflag & ECHO) != 0;
  close(master);
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

TEST_F(CliTerminal, InterruptedPromptGivesTheTerminalItsEchoBack) {
  const struct {
    const char* how;
    int signal;
  } cases[] = {{"Ctrl-C", SIGINT}, {"kill", SIGTERM}};
  for (const auto& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"hide", image, "--message-file", message}, std::vector<std::string>{"reveal", image}}) {
      SCOPED_TRACE(std::string(c.how) + " during " + args[0]);
      const Interrupted run = InterruptAtPrompt(args, c.how);
      EXPECT_EQ(run.signal, c.signal) << run.screen;
      EXPECT_TRUE(run.echo) << "the terminal was left without echo";
    }
  }
}

}  // namespace
}  // namespace lumenkeep
