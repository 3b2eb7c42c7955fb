// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening and reading an input file on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/errno_text.h"
#include "engine/files/file_io.h"
#include "base/translatable.h"

namespace lumenkeep {

// file_ and identity_ are set only once the checks have passed, so a failed call leaves them as
// they were.
bool InputFile::Open(const std::string& path, std::string* problem) {
  if (path.empty()) {
    *problem = N_("no file name given");
    return false;
  }
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    *problem = ErrnoText(errno);
    return false;
  }
  struct stat st;
  // Asks about the open descriptor, not the path, so the type check and the identity describe the
  // very file that is read later, even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) {
    *problem = ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *problem = S_ISDIR(st.st_mode) ? ErrnoText(EISDIR) : N_("not a regular file");
    return false;
  }
  file_ = std::move(fd);
  identity_.device = st.st_dev;
  identity_.inode = st.st_ino;
  identity_.size = static_cast<uint64_t>(st.st_size);
  identity_.modifiedSeconds = st.st_mtim.tv_sec;
  identity_.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return true;
}

// pread takes its own offset, so ReadAt and the buffered reads do not disturb each other.
std::size_t InputFile::ReadFromFile(uint64_t offset, void* out, std::size_t n) {
  while (true) {
    const ssize_t got = ::pread(file_.get(), out, n, static_cast<off_t>(offset));
    // A signal before any byte arrived just repeats the call; other errors and the end of the file
    // both return 0.
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

}  // namespace lumenkeep
