// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Twofish block cipher (128-bit blocks, keys of 0..32 bytes) with fully
// precomputed keying. Plain records and free functions: no heap, no
// exceptions, no global mutable state. Misuse stops the program.
#pragma once

#include <cstdint>

namespace lumenkeep {

constexpr int kTwofishBlockSize = 16;
constexpr int kTwofishMaxKeySize = 32;

// Key-independent tables, built at run time by TwofishSetup.
struct TwofishTables {
  uint8_t q0[256];
  uint8_t q1[256];
  uint32_t mds[4][256];  // column c of the MDS matrix times the last q layer of byte c
};

// Everything one key needs: the keyed tables (S-boxes folded into the MDS
// multiplication) and the 40 expanded subkeys.
struct TwofishSchedule {
  uint32_t s[4][256];  // g(X) = s[0][X0] ^ s[1][X1] ^ s[2][X2] ^ s[3][X3]
  uint32_t k[40];      // k[0..3] input whitening, k[4..7] output whitening, k[8..39] rounds
};

// Builds the tables and runs the cipher's self-checks (rotations, published
// known answers, 49-step chains for 16/24/32-byte keys, short-key padding).
// Aborts the program when any check fails.
void TwofishSetup(TwofishTables* tables);

// Schedules a key of `length` bytes (0..32; shorter keys are zero-padded to
// 16, 24 or 32 bytes). Aborts the program for any other length.
void TwofishScheduleKey(const TwofishTables* tables, const uint8_t* key, int length,
                        TwofishSchedule* schedule);

// One block each way. Reads all input before writing, so `in` may equal `out`.
void TwofishEncryptBlock(const TwofishSchedule* schedule, const uint8_t in[kTwofishBlockSize],
                         uint8_t out[kTwofishBlockSize]);
void TwofishDecryptBlock(const TwofishSchedule* schedule, const uint8_t in[kTwofishBlockSize],
                         uint8_t out[kTwofishBlockSize]);

}  // namespace lumenkeep
