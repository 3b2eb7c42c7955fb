// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether a message can go into an image as a sealed carrier, known before
// the password dialog opens, and the words the dialog uses when it cannot.
#pragma once

#include <cstdint>

#include <wx/string.h>

namespace lumenkeep::ui {

struct SealedRoom {
  uint64_t messageBytes;
  // The longest message the image takes sealed; below 0 when it takes none.
  int32_t capacity;
  // Whether the image is a 16-bit picture made from an 8-bit one, in which
  // any hiding shows: the dialog warns before the password is chosen.
  bool eightBitPictureInSixteenBits = false;
};

// Why the message cannot be sealed in the image, or "" when it can:
// "Message exceeds file limit when sealed: 3,700 of 3,670 bytes", or
// "Image is too small to hold a sealed message".
wxString SealedRefusal(const SealedRoom& room);

}  // namespace lumenkeep::ui
