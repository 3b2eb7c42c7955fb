/*
 * Maps engine status codes to fixed English sentences through a single switch, keeping no state.
 */
#include "engine/status.h"

namespace lumenkeep {

std::string StatusTextOf(StatusCode code) {
  switch (code) {
    case StatusOk: return "all good";
    case StatusLoadFailed: return "Failed to load image";
    case StatusNoMarker: return "No marker found. Are you sure there's a hidden message?";
    case StatusTooLong: return "Message exceeds file limit";
    case StatusBadPassword: return "Decryption failed. Invalid password";
    case StatusSaveFailed: return "Failed to save image";
    // A code with no case above gives an empty string, not an error.
    default: return "";
  }
}

}  // namespace lumenkeep
