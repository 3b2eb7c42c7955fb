// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Programs ended by Ctrl-C, kill or a closed terminal: registered temporary
// files go, held stretches finish first, and the program still ends by the
// signal. Each case runs in a child process that really receives the signal.

#include "engine/files/interruption.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/files/file_replace.h"
#include "engine/files/temporary_file.h"
#include "engine/files/testing/temporary_files_for_tests.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

struct Ending {
  int signal = 0;    // the signal that ended the child, 0 if it exited
  int exitCode = -1;
};

// The child works on a copy of the parent's memory, so paths captured by reference name the same
// files on disk, and variables it changes stay unchanged here. A body that returns leaves through
// _exit, which skips destructors and exit handlers: the child's copy of a TempDir does not clean
// up the folder the parent still has to look at.
Ending RunChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by SIGTERM gives {SIGTERM, -1}; one whose body returned gives {0, 0}.
  Ending ending;
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
  return ending;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void Touch(const std::string& path) { WriteFileBytes(path, {'x'}); }

// The program's own cleanup leaves a mark, with async-signal-safe calls only.
char g_cleanupMark[256];
// The handler passes no argument, so the path comes from the global buffer.
void MarkCleanup() { ::close(::open(g_cleanupMark, O_WRONLY | O_CREAT, 0600)); }

TEST(Interruption, RemovesRegisteredFilesRunsTheProgramsCleanupAndEndsByTheSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir dir;
    const std::string registered = dir.File("registered"), forgotten = dir.File("forgotten");
    // Formatted before the fork: the child inherits the finished path, and nothing has to be built
    // inside a signal handler.
    std::snprintf(g_cleanupMark, sizeof g_cleanupMark, "%s", dir.File("cleaned").c_str());
    const Ending ending = RunChild([&] {
      InstallInterruptionHandlers(&MarkCleanup);
      Touch(registered);
      Touch(forgotten);
      RemoveOnInterruption removeRegistered(registered);
      RemoveOnInterruption removeForgotten(forgotten);
      // Both files are registered at first, so the survival of this one shows that Forget
      // withdraws a single registration and leaves the other in force.
      removeForgotten.Forget();
      ::raise(signal);
      // A raised signal is delivered before raise returns, so this mark appears only if the
      // program outlived it.
      Touch(dir.File("went on"));
    });
    EXPECT_EQ(ending.signal, signal);
    EXPECT_FALSE(Exists(registered));
    EXPECT_TRUE(Exists(forgotten));
    EXPECT_TRUE(Exists(dir.File("cleaned")));
    EXPECT_FALSE(Exists(dir.File("went on")));
  }
}

TEST(Interruption, HeldStretchFinishesFirstUnlessInterruptedTwice) {
  for (int times : {1, 2}) {
    SCOPED_TRACE(times);
    TempDir dir;
    const std::string registered = dir.File("registered");
    const Ending ending = RunChild([&] {
      InstallInterruptionHandlers(nullptr);
      Touch(registered);
      RemoveOnInterruption removal(registered);
      {
        HoldInterruptions hold;
        // The first signal waits for the hold to end; the second ends the program at once. With
        // times == 2 the loop never completes and the mark below is not written.
        for (int i = 0; i < times; ++i) ::raise(SIGTERM);
        Touch(dir.File("finished the stretch"));
      }
      // With times == 1 the waiting signal takes effect when the hold goes out of scope, before
      // this line.
      Touch(dir.File("went on"));
    });
    EXPECT_EQ(ending.signal, SIGTERM);
    EXPECT_FALSE(Exists(registered));
    EXPECT_EQ(Exists(dir.File("finished the stretch")), times == 1);
    EXPECT_FALSE(Exists(dir.File("went on")));
  }
}

TEST(Interruption, SignalsIgnoredAtStartStayIgnored) {
  TempDir dir;
  const Ending ending = RunChild([&] {
    ::signal(SIGHUP, SIG_IGN);  // as under nohup
    // Must come after SIGHUP is set to ignored, since the disposition found at installation is
    // what has to be kept.
    InstallInterruptionHandlers(nullptr);
    ::raise(SIGHUP);
    Touch(dir.File("went on"));
  });
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_TRUE(Exists(dir.File("went on")));
}

TEST(Interruption, SaveInterruptedWhileWritingLeavesTheOldFileAndNothingElse) {
  for (bool namedOnly : {false, true}) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(::strsignal(signal)) + (namedOnly ? ", named temporaries" : ""));
      TempDir dir;
      const std::string path = dir.File("c.png");
      WriteFileBytes(path, {1, 2, 3});
      // The pipe tells the parent when the child is in the middle of its write, so the signal
      // cannot arrive too early.
      int writing[2];
      ASSERT_EQ(::pipe(writing), 0);
      const pid_t pid = ::fork();
      if (pid == 0) {
        InstallInterruptionHandlers(nullptr);
        // Set after the fork, so the switch dies with the child and does not reach later tests.
        test_seams::UseNamedTemporariesOnly(namedOnly);
        static_cast<void>(ReplaceFile(path, [&](std::FILE* f) {
          std::fputs("half", f);
          // Without the flush "half" could still sit in the stdio buffer when the parent is told
          // that writing has begun.
          std::fflush(f);
          (void)!::write(writing[1], "w", 1);
          ::pause();  // until the signal arrives
          return true;
        }));
        // Reached only if the child survives the signal; the WIFSIGNALED check below then fails.
        _exit(0);
      }
      char byte;
      ASSERT_EQ(::read(writing[0], &byte, 1), 1);
      // The temporary file exists now, named or not.
      ::kill(pid, signal);
      int status = 0;
      ::waitpid(pid, &status, 0);
      ::close(writing[0]);
      ::close(writing[1]);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
      EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
      // A leftover temporary file would show up as a second entry.
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"c.png"});
    }
  }
}

}  // namespace
}  // namespace lumenkeep
