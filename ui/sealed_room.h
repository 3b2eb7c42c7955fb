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
};

// Why the message cannot be sealed in the image, or "" when it can:
// "Message exceeds file limit when sealed: 3,700 of 3,670 bytes", or
// "Image is too small to hold a sealed message".
wxString SealedRefusal(const SealedRoom& room);

}  // namespace lumenkeep::ui
