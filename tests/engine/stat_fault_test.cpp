// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A file that opens but whose status cannot be read (an I/O error, a size
// the process cannot represent): opening must report that failure, not
// whatever the unread status record happens to hold. The program's own
// fstat replaces the system's here, so it has its own test program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/errno_text.h"
#include "engine/files/file_io.h"
#include "tests/support/image_fixtures.h"

namespace {

int g_failWith = 0;  // the error the next fstat fails with (0: none)

}  // namespace

extern "C" int fstat(int fd, struct stat* st) noexcept {
  if (g_failWith != 0) {
    // What a careless caller would read: the mode of a folder.
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFDIR | 0755;
    errno = g_failWith;
    g_failWith = 0;
    return -1;
  }
  return ::fstatat(fd, "", st, AT_EMPTY_PATH);
}

namespace lumenkeep {
namespace {

TEST(StatFaults, OpeningReportsAFailedStatusReadAndNotAFolder) {
  test::TempDir dir;
  const std::string path = dir.File("picture.bmp");
  test::WriteFileBytes(path, {'B', 'M', 0, 0});
  for (int error : {EIO, EOVERFLOW, EACCES}) {
    SCOPED_TRACE(std::strerror(error));
    InputFile file;
    std::string problem;
    g_failWith = error;
    EXPECT_FALSE(file.Open(path, &problem));
    EXPECT_EQ(g_failWith, 0) << "the status was never read";
    EXPECT_EQ(problem, ErrnoText(error));
  }
  InputFile file;
  std::string problem;
  EXPECT_TRUE(file.Open(path, &problem)) << problem;
  EXPECT_EQ(file.Size(), 4u);
}

}  // namespace
}  // namespace lumenkeep
