// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the cipher (twofish.cpp) and its self-checks (twofish_selftest.cpp)
// share: the word rotations, the one way to stop, the table builder, and the
// checks as functions that report instead of stopping, so that a test can
// hand them a fault and watch them see it. Not for callers of the cipher.
#pragma once

#include <cstdint>

#include "crypto/twofish.h"

namespace lumenkeep::twofish_internal {

inline uint32_t Rol(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Ror(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

// Misuse and failed self-checks end the program: a cipher that is wrong must
// never touch a user's image.
[[noreturn]] void Stop();

// Only the table construction of TwofishSetup, without its self-checks.
void BuildTables(TwofishTables* tables);

using Rotation = uint32_t (*)(uint32_t, unsigned);
// True when `rol` and `ror` give the known results for the rotation widths
// the cipher uses.
bool RotationsAreRight(Rotation rol, Rotation ror);
// True when `tables` give the published known answers both ways.
bool KnownAnswersHold(const TwofishTables* tables);

}  // namespace lumenkeep::twofish_internal
