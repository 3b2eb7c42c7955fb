// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/sealed_room.h"

#include "ui/level_scale.h"

namespace lumenkeep::ui {

wxString SealedRefusal(const SealedRoom& room) {
  if (room.capacity < 0) return "Image is too small to hold a sealed message";
  if (room.messageBytes <= static_cast<uint64_t>(room.capacity)) return wxString();
  // The counter's way of counting, so that the two numbers read alike.
  return "Message exceeds file limit when sealed: " + GroupedNumber(static_cast<long long>(room.messageBytes)) +
         " of " + GroupedNumber(room.capacity) + " bytes";
}

}  // namespace lumenkeep::ui
