// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/secure_wipe.h"

#include <string.h>

namespace lumenkeep {

void SecureWipe(void* data, std::size_t size) {
  if (data != nullptr && size != 0) {
    explicit_bzero(data, size);
  }
}

}  // namespace lumenkeep
