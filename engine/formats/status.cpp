// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/formats/status.h"

namespace lumenkeep {

std::string StatusTextOf(StatusCode code) {
  switch (code) {
    case StatusOk: return "all good";
    case StatusLoadFailed: return "Failed to load image";
    case StatusNoMarker: return "No marker found. Are you sure there's a hidden message?";
    case StatusTooLong: return "Message exceeds file limit";
    case StatusBadPassword: return "Decryption failed. Invalid password";
    case StatusSaveFailed: return "Failed to save image";
    case StatusNoMessageOrWrongPassword: return "No hidden message, or wrong password";
    case StatusOutOfMemory: return "Not enough memory (sealed carriers need 256 MiB)";
    default: return "";
  }
}

}  // namespace lumenkeep
