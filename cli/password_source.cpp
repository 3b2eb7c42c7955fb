#include "cli/password_source.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "crypto/secure_wipe.h"

namespace lumenkeep::cli {
namespace {

void StripLineEnding(std::string* line) {
  if (!line->empty() && line->back() == '\r') line->pop_back();
}

// Switches the terminal's echo off for as long as it lives. Typeahead from
// before the prompt is discarded, as getpass does; nothing typed after it is.
class EchoOff {
 public:
  explicit EchoOff(int tty) : tty_(tty), active_(::tcgetattr(tty, &saved_) == 0) {
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(tty_, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(tty_, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int tty_;
  termios saved_;
  bool active_;
};

// Shows `prompt` and reads one line; echo must already be off.
std::optional<std::string> ReadHiddenLine(int tty, const char* prompt) {
  if (::write(tty, prompt, std::char_traits<char>::length(prompt)) < 0) return std::nullopt;
  std::string line;
  char c;
  bool gotLine = false;
  while (::read(tty, &c, 1) == 1) {
    if (c == '\n') {
      gotLine = true;
      break;
    }
    line += c;
  }
  if (!gotLine && line.empty()) return std::nullopt;
  StripLineEnding(&line);
  return line;
}

}  // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  if (in.bad()) return std::nullopt;
  StripLineEnding(&line);
  return line;
}

std::optional<std::string> AskPasswordOnTerminal(bool confirm, std::string* error) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    *error = "no password given: use --password-file, set LUMENKEEP_PASSWORD, or run on a terminal";
    return std::nullopt;
  }
  std::optional<std::string> first, second;
  {
    EchoOff echoOff(tty);
    first = ReadHiddenLine(tty, "Password: ");
    if (first && confirm) second = ReadHiddenLine(tty, "Repeat password: ");
  }
  ::close(tty);
  if (!first || (confirm && !second)) {
    *error = "no password entered";
    return std::nullopt;
  }
  if (confirm && *first != *second) {
    SecureWipe(&(*first)[0], first->size());
    SecureWipe(&(*second)[0], second->size());
    *error = "the passwords do not match";
    return std::nullopt;
  }
  if (second) SecureWipe(&(*second)[0], second->size());
  return first;
}

std::optional<std::string> ObtainPassword(const std::optional<std::string>& passwordFile, bool confirm,
                                          std::string* error) {
  if (passwordFile) {
    std::optional<std::string> password = ReadPasswordFile(*passwordFile);
    if (!password) *error = "cannot read password file '" + *passwordFile + "'";
    return password;
  }
  if (const char* fromEnvironment = std::getenv(kPasswordVariable)) return std::string(fromEnvironment);
  return AskPasswordOnTerminal(confirm, error);
}

}  // namespace lumenkeep::cli
