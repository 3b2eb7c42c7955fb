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

// Reads one line from the terminal with echo switched off; restores the
// terminal's settings before returning.
std::optional<std::string> ReadHiddenLine(int tty, const char* prompt) {
  if (::write(tty, prompt, std::char_traits<char>::length(prompt)) < 0) return std::nullopt;
  termios saved;
  const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
  if (isTerminal) {
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  std::string line;
  char c;
  bool gotLine = false;
  while (true) {
    const ssize_t n = ::read(tty, &c, 1);
    if (n <= 0) break;
    if (c == '\n') {
      gotLine = true;
      break;
    }
    line += c;
  }
  if (isTerminal) ::tcsetattr(tty, TCSAFLUSH, &saved);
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
  std::optional<std::string> first = ReadHiddenLine(tty, "Password: ");
  std::optional<std::string> second;
  if (first && confirm) second = ReadHiddenLine(tty, "Repeat password: ");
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
