// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/bounded_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/errno_text.h"
#include "crypto/secret_buffer.h"
#include "crypto/secure_wipe.h"

namespace lumenkeep::cli {
namespace {

constexpr std::size_t kFirstRoom = 64 * 1024;

// Reads at most `room` bytes into `at`; retries on interruption.
ssize_t ReadSome(int fd, char* at, std::size_t room) {
  ssize_t got;
  do {
    got = ::read(fd, at, room);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

std::string InputProblem(int error) { return ErrnoText(error, std::strerror(error)); }

int OpenInputFile(const std::string& path, std::string* problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *problem = InputProblem(errno);
    return -1;
  }
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || S_ISDIR(st.st_mode)) {
    *problem = InputProblem(known ? EISDIR : errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

ReadOutcome ReadAtMost(int fd, std::size_t limit, std::string* out, std::string* problem) {
  // One byte more than the limit tells a message that is too long.
  const std::size_t most = limit + 1;
  SecretString buffer;
  std::size_t used = 0;
  struct stat st;
  std::size_t first = kFirstRoom;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) first = static_cast<std::size_t>(st.st_size) + 1;
  try {
    buffer.Resize(std::min(most, std::max<std::size_t>(first, 1)));
  } catch (const std::bad_alloc&) {
    *problem = "not enough memory";
    return ReadOutcome::Failed;
  }
  while (true) {
    if (used == buffer.size()) {
      if (used >= most) return ReadOutcome::TooLong;
      try {
        buffer.Resize(std::min(most, std::max(used * 2, kFirstRoom)));
      } catch (const std::bad_alloc&) {
        *problem = "not enough memory";
        return ReadOutcome::Failed;
      }
    }
    const ssize_t got = ReadSome(fd, buffer.data() + used, buffer.size() - used);
    if (got < 0) {
      *problem = InputProblem(errno);
      return ReadOutcome::Failed;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  buffer.Resize(used);
  WipeString(out);
  buffer.Swap(*out);
  return ReadOutcome::Ok;
}

InputLength MeasureRest(int fd, uint64_t consumed) {
  InputLength length{consumed, false};
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && st.st_size >= at) return {consumed + static_cast<uint64_t>(st.st_size - at), true};
    return length;
  }
  if (::isatty(fd)) return length;
  // What is read may be the secret message: read into one buffer, wiped after.
  char scratch[64 * 1024];
  uint64_t more = 0;
  while (more < kMeasuredAtMost) {
    const ssize_t got = ReadSome(fd, scratch, sizeof scratch);
    if (got < 0) break;
    if (got == 0) {
      length.exact = true;
      break;
    }
    more += static_cast<uint64_t>(got);
  }
  SecureWipe(scratch, sizeof scratch);
  length.bytes += more;
  return length;
}

ReadOutcome ReadFirstLine(int fd, std::size_t limit, std::string* line, std::string* problem) {
  // Room for the longest line and its "\r\n"; never reallocated.
  SecretString buffer(limit + 2);
  std::size_t used = 0;
  std::size_t end = std::string::npos;
  while (end == std::string::npos && used < buffer.size()) {
    const ssize_t got = ReadSome(fd, buffer.data() + used, buffer.size() - used);
    if (got < 0) {
      *problem = InputProblem(errno);
      return ReadOutcome::Failed;
    }
    if (got == 0) break;
    const char* newline =
        static_cast<const char*>(std::memchr(buffer.data() + used, '\n', static_cast<std::size_t>(got)));
    used += static_cast<std::size_t>(got);
    if (newline != nullptr) end = static_cast<std::size_t>(newline - buffer.data());
  }
  std::size_t length = end == std::string::npos ? used : end;
  if (length > 0 && buffer.str()[length - 1] == '\r') --length;
  if (length > limit || (end == std::string::npos && used == buffer.size())) return ReadOutcome::TooLong;
  WipeString(line);
  line->reserve(length);
  line->assign(buffer.data(), length);
  return ReadOutcome::Ok;
}

}  // namespace lumenkeep::cli
