// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Runs a function or a program in a forked child, under optional limits, and reports how it ended.
// The options are applied after the fork, so the test process keeps its own privileges and limits.
// A function's result comes back through the exit status alone, while a program also gets its
// input and returns its output through pipes. Statuses 250, 251 and 253 tell of failed set-up or
// an escaped exception, and 127 of a program that could not be started.
extern char** environ;

namespace lumenkeep::test {

namespace {

// In a freshly forked child: applies the options or exits.
void ApplyChildOptions(const ChildOptions& options) {
  ::signal(SIGXFSZ, SIG_IGN);
  if (options.unprivileged && ::geteuid() == 0) {
    // Groups must go first: once the user ID is dropped, the process may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroupGid) != 0 || ::setuid(kNobodyUid) != 0) _exit(250);
  }
  // Negative means no limit, while 0 forbids any file growth. As SIGXFSZ is ignored, a write
  // beyond the limit fails with an error instead of killing the child.
  if (options.fileSizeLimit >= 0) {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(251);
  }
  if (options.memoryLimit >= 0) {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.memoryLimit);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(251);
  }
}

}  // namespace

int RunInChild(const ChildOptions& options, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ApplyChildOptions(options);
    int result = 252;
    try {
      result = body();
    } catch (...) {
      result = 253;
    }
    // Only eight bits reach the parent, so 256 arrives as 0 and -1 as 255. `_exit` skips exit
    // handlers and leaves stdio buffers copied from the parent unflushed, which would otherwise be
    // written twice.
    _exit(result & 0xFF);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& environment, bool replaceEnvironment,
                         const ChildOptions& limits) {
  int in[2], out[2], err[2];
  // The copies on descriptors 0 to 2 lose the close-on-exec flag and survive; the originals close,
  // so the program does not hold its own input open.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::setsid();  // no controlling terminal: prompts must not reach the test's terminal
    ApplyChildOptions(limits);
    if (replaceEnvironment) ::clearenv();
    // `putenv` keeps the pointer it is given, hence the copy. The program is looked up afterwards,
    // so a PATH set here decides where it is found.
    for (const std::string& entry : environment) ::putenv(::strdup(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  CommandResult result;
  std::size_t written = 0;
  bool inputOpen = true;
  if (input.empty()) {
    ::close(in[1]);
    inputOpen = false;
  }
  bool outOpen = true, errOpen = true;
  ::signal(SIGPIPE, SIG_IGN);
  // Ends when both output pipes are closed, not when the program exits. Waiting on both together
  // keeps one from filling up unread while the other is silent.
  while (outOpen || errOpen) {
    struct pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inputOpen) fds[n++] = {in[1], POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in[1]) {
        const ssize_t w = ::write(in[1], input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A program that stops reading makes the write fail, as SIGPIPE is ignored; the rest of
        // the input is then dropped.
        if (w <= 0 || written == input.size()) {
          ::close(in[1]);
          inputOpen = false;
        }
        continue;
      }
      char buffer[65536];
      const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
      if (r <= 0) {
        ::close(fds[i].fd);
        (fds[i].fd == out[0] ? outOpen : errOpen) = false;
      } else {
        (fds[i].fd == out[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
      }
    }
  }
  // The program may close its outputs with input still unread; closing the pipe lets it see the
  // end of input before the wait below.
  if (inputOpen) ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace lumenkeep::test
