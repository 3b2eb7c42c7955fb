// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/password_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/bounded_input.h"
#include "cli/diagnostics.h"
#include "cli/options.h"
#include "crypto/secret_buffer.h"

namespace lumenkeep::cli {
namespace {

constexpr char kEmptyRefused[] = "an empty password is refused: anyone could read the message";
const std::string kTooLong = "the password is longer than " + std::to_string(kMaxPasswordBytes / 1024) + " KiB";

// The terminal settings to put back if the program is interrupted at a
// prompt. Written before the flag is raised; read only when it is.
std::atomic<bool> g_terminalChanged{false};
int g_terminal = -1;
termios g_terminalSettings;

// Switches the terminal's echo off for as long as it lives. Typeahead from
// before the prompt is discarded, as getpass does; nothing typed after it is.
class EchoOff {
 public:
  explicit EchoOff(int tty) : tty_(tty), active_(::tcgetattr(tty, &saved_) == 0) {
    if (!active_) return;
    g_terminal = tty_;
    g_terminalSettings = saved_;
    g_terminalChanged.store(true);
    termios quiet = saved_;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(tty_, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (!active_) return;
    // Restored before the handler is told: an interruption in between
    // restores once more, which does no harm.
    ::tcsetattr(tty_, TCSANOW, &saved_);
    g_terminalChanged.store(false);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int tty_;
  termios saved_;
  bool active_;
};

// Shows `prompt` and reads one line; echo must already be off. The line's
// room is set aside first, so that no partial copy is left in freed memory.
std::optional<std::string> ReadHiddenLine(int tty, const char* prompt, std::string* error) {
  if (::write(tty, prompt, std::strlen(prompt)) < 0) return std::nullopt;
  std::string line;
  line.reserve(kMaxPasswordBytes + 1);
  char c;
  bool gotLine = false;
  while (::read(tty, &c, 1) == 1) {
    if (c == '\n') {
      gotLine = true;
      break;
    }
    if (line.size() > kMaxPasswordBytes) continue;  // drain the line, keep nothing more
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxPasswordBytes) {
    WipeString(&line);
    *error = kTooLong;
    return std::nullopt;
  }
  if (!gotLine && line.empty()) {
    *error = "no password entered";
    return std::nullopt;
  }
  return line;
}

// As ssh does for keys: a password file others can read is worth a word,
// though it is used all the same. Only regular files: a pipe or a device has
// no owner's choice behind its mode.
void WarnIfOthersCanRead(int fd, const std::string& path) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IRGRP | S_IROTH)) == 0) return;
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  Say(path, std::string("warning: other users can read this password file (mode ") + mode + "); chmod 600 it");
}

}  // namespace

void RestoreTerminalAfterInterruption() {
  if (!g_terminalChanged.exchange(false)) return;
  ::tcsetattr(g_terminal, TCSANOW, &g_terminalSettings);
  // The prompt's line was never ended; the shell's prompt should not follow it.
  (void)!::write(g_terminal, "\n", 1);
}

std::optional<std::string> ReadPasswordFile(const std::string& path, std::string* error) {
  const bool fromInput = path == kStandardStream;
  const std::string name = fromInput ? kStandardInputName : path;
  std::string problem;
  const int fd = fromInput ? STDIN_FILENO : OpenInputFile(path, &problem);
  if (fd < 0) {
    *error = name + ": cannot read the password: " + problem;
    return std::nullopt;
  }
  if (!fromInput) WarnIfOthersCanRead(fd, path);
  std::string line;
  const ReadOutcome outcome = ReadFirstLine(fd, kMaxPasswordBytes, &line, &problem);
  if (!fromInput) ::close(fd);
  if (outcome == ReadOutcome::TooLong) *error = name + ": " + kTooLong;
  if (outcome == ReadOutcome::Failed) *error = name + ": cannot read the password: " + problem;
  if (outcome != ReadOutcome::Ok) return std::nullopt;
  return line;
}

std::optional<std::string> AskPasswordOnTerminal(PasswordUse use, std::string* error) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    *error = "no password given: use --password-file, set LUMENKEEP_PASSWORD, or run on a terminal";
    return std::nullopt;
  }
  std::optional<std::string> first, second;
  {
    EchoOff echoOff(tty);
    first = ReadHiddenLine(tty, "Password: ", error);
    // An empty first answer is refused at once, not asked for again.
    if (first && use == PasswordUse::Hide && !first->empty()) {
      second = ReadHiddenLine(tty, "Repeat password: ", error);
    }
  }
  ::close(tty);
  if (!first) return std::nullopt;
  if (use == PasswordUse::Reveal) return first;
  if (first->empty()) {
    *error = kEmptyRefused;
    return std::nullopt;
  }
  if (!second) {
    WipeString(&*first);
    return std::nullopt;
  }
  const bool match = *first == *second;
  WipeString(&*second);
  if (!match) {
    WipeString(&*first);
    *error = "the passwords do not match";
    return std::nullopt;
  }
  return first;
}

std::optional<std::string> ObtainPassword(const std::optional<std::string>& passwordFile, PasswordUse use,
                                          std::string* error) {
  std::optional<std::string> password;
  if (passwordFile) {
    password = ReadPasswordFile(*passwordFile, error);
  } else if (const char* fromEnvironment = std::getenv(kPasswordVariable)) {
    if (std::strlen(fromEnvironment) > kMaxPasswordBytes) {
      *error = std::string(kPasswordVariable) + ": " + kTooLong;
      return std::nullopt;
    }
    password = std::string(fromEnvironment);
  } else {
    return AskPasswordOnTerminal(use, error);
  }
  if (password && password->empty() && use == PasswordUse::Hide) {
    *error = kEmptyRefused;
    return std::nullopt;
  }
  return password;
}

}  // namespace lumenkeep::cli
