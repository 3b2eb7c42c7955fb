// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Erasing secrets from memory in a way the optimiser may not drop.
#pragma once

#include <cstddef>

namespace lumenkeep {

// Overwrites `size` bytes at `data` with zeros. Unlike memset, the call is kept
// even when the memory is never read again, which is exactly the case for
// keys and passwords that are about to go out of scope.
void SecureWipe(void* data, std::size_t size);

}  // namespace lumenkeep
