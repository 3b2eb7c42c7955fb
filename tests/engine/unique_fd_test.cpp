// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace lumenkeep {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesWhatItOwnsOnceAndOnlyThat) {
  int raw = -1;
  {
    UniqueFd fd(OpenNull());
    raw = fd.get();
    ASSERT_TRUE(fd.valid());
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw)) << "closed when its owner goes";

  UniqueFd first(OpenNull());
  raw = first.get();
  UniqueFd second(std::move(first));
  EXPECT_FALSE(first.valid());
  EXPECT_EQ(second.get(), raw);
  UniqueFd third;
  third = std::move(second);
  EXPECT_EQ(third.get(), raw);
  EXPECT_TRUE(IsOpen(raw)) << "moving closes nothing";

  const int kept = third.Release();
  EXPECT_FALSE(third.valid());
  third.Reset();
  EXPECT_TRUE(IsOpen(kept)) << "released means no longer owned";
  UniqueFd again(kept);
  EXPECT_TRUE(again.Close());
  EXPECT_FALSE(IsOpen(kept));
  EXPECT_FALSE(again.valid());
}

TEST(UniqueFd, ClosingKeepsTheErrorBeingReported) {
  // A close that fails (here: EBADF, the descriptor already closed behind the
  // owner's back) must not replace the error a failure path reports.
  UniqueFd fd(OpenNull());
  ASSERT_EQ(::close(fd.get()), 0);
  errno = ENOSPC;
  fd.Reset();
  EXPECT_EQ(errno, ENOSPC);
  {
    UniqueFd going(OpenNull());
    ASSERT_EQ(::close(going.get()), 0);
    errno = EACCES;
  }
  EXPECT_EQ(errno, EACCES);
}

}  // namespace
}  // namespace lumenkeep
