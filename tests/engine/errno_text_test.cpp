// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/errno_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace lumenkeep {
namespace {

// Runs a table of error numbers through ErrnoText and compares the words, showing that related
// errors share one text and that EBADF and 0 get the general one.
TEST(ErrnoText, NamesWhatTheUserCanActOnAndFallsBackForTheRest) {
  const struct {
    int error;
    const char* words;
  } cases[] = {
      {ENOENT, "no such file"},
      {ENOTDIR, "no such file"},
      {EACCES, "permission denied"},
      {EPERM, "permission denied"},
      {EISDIR, "is a folder"},
      {ENAMETOOLONG, "file name is too long"},
      {ELOOP, "too many symbolic links"},
      {EROFS, "read-only file system"},
      {ENOSPC, "the disk is full"},
      {EDQUOT, "the disk quota is used up"},
      {EFBIG, "file too large"},
      {EIO, "input/output error"},
      {ENOMEM, "not enough memory"},
      {EBADF, "cannot open file"},
      {0, "cannot open file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    EXPECT_EQ(ErrnoText(c.error), c.words);
  }
  // The second argument replaces the general text alone: EBADF has no words of its own and takes
  // it, while ENOENT keeps its own.
  EXPECT_EQ(ErrnoText(EBADF, "cannot read"), "cannot read");
  EXPECT_EQ(ErrnoText(ENOENT, "cannot read"), "no such file");
}

}  // namespace
}  // namespace lumenkeep
