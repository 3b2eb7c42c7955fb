// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/sealed_room.h"

#include <gtest/gtest.h>

namespace lumenkeep::ui {
namespace {

TEST(SealedRoom, RefusesOnlyWhatDoesNotFit) {
  const struct {
    SealedRoom room;
    const char* refusal;
  } cases[] = {
      {{0, 0}, ""},
      {{3670, 3670}, ""},
      {{3671, 3670}, "Message exceeds file limit when sealed: 3,671 of 3,670 bytes"},
      {{1, 0}, "Message exceeds file limit when sealed: 1 of 0 bytes"},
      // Larger than any capacity: still counted, not wrapped around.
      {{uint64_t{5} << 32, 2147483647}, "Message exceeds file limit when sealed: 21,474,836,480 of 2,147,483,647 bytes"},
      {{0, -2}, "Image is too small to hold a sealed message"},
      {{0, -1}, "Image is too small to hold a sealed message"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SealedRefusal(c.room), c.refusal) << c.room.messageBytes << " bytes, capacity " << c.room.capacity;
  }
}

}  // namespace
}  // namespace lumenkeep::ui
