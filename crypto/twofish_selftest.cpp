// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// TwofishSetup: builds the fixed tables and proves them, and the cipher built
// on them, against the published Twofish test values before any key is used.
// A build whose cipher is wrong must never touch a user's image.

#include <cstring>

#include "crypto/twofish.h"
#include "crypto/twofish_internal.h"
#include "crypto/twofish_selftest_data.h"

namespace lumenkeep {
namespace twofish_internal {

bool RotationsAreRight(Rotation rol, Rotation ror) {
  // 0x78563412 rotated by the widths the cipher uses, worked out by hand:
  // a compiler or platform that rotates differently from the shift-and-or
  // form must not get past here.
  struct Known {
    unsigned width;
    uint32_t left;
    uint32_t right;
  };
  static constexpr Known kKnown[] = {
      {1, 0xF0AC6824, 0x3C2B1A09},
      {8, 0x56341278, 0x12785634},
      {9, 0xAC6824F0, 0x093C2B1A},
      {31, 0x3C2B1A09, 0xF0AC6824},
  };
  volatile uint32_t constant = 0x78563412;
  const uint32_t x = constant;
  for (const Known& known : kKnown) {
    if (rol(x, known.width) != known.left || ror(x, known.width) != known.right) return false;
  }
  return true;
}

bool KnownAnswersHold(const TwofishTables* tables) {
  TwofishSchedule schedule;
  uint8_t block[16];
  for (const twofish_selftest::KnownAnswer& answer : twofish_selftest::kKnownAnswers) {
    TwofishScheduleKey(tables, answer.key, answer.keyLength, &schedule);
    for (int round = 0; round < 2; ++round) {
      TwofishEncryptBlock(&schedule, answer.plaintext, block);
      if (std::memcmp(block, answer.ciphertext, 16) != 0) return false;
      TwofishDecryptBlock(&schedule, answer.ciphertext, block);
      if (std::memcmp(block, answer.plaintext, 16) != 0) return false;
    }
  }
  return true;
}

}  // namespace twofish_internal

namespace {

using namespace twofish_selftest;

void Require(bool condition) {
  if (!condition) twofish_internal::Stop();
}

inline bool SameBlock(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 16) == 0; }

// Walks the chain downwards through one buffer: the two blocks after the
// current one are the previous two chain values, which form the next key.
void CheckChains(const TwofishTables* tables) {
  TwofishSchedule schedule;
  uint8_t chain[53 * 16];
  uint8_t scratch[16];
  for (int i = 0; i < 3; ++i) {
    std::memset(chain, 0, sizeof chain);
    int current = 50;
    for (int step = 0; step < kChainSteps; ++step) {
      uint8_t* block = chain + 16 * current;
      TwofishScheduleKey(tables, block + 16, kChainKeyLengths[i], &schedule);
      TwofishEncryptBlock(&schedule, block, block - 16);
      TwofishDecryptBlock(&schedule, block - 16, scratch);
      Require(SameBlock(scratch, block));
      --current;
    }
    Require(SameBlock(chain + 16 * current, kChainFinal[i]));
  }
}

// Every key length must schedule exactly like the same bytes zero-padded.
void CheckShortKeys(const TwofishTables* tables) {
  uint8_t buffer[32] = {};
  TwofishSchedule a, b;
  TwofishScheduleKey(tables, buffer, 16, &a);
  TwofishEncryptBlock(&a, buffer, buffer);
  TwofishEncryptBlock(&a, buffer, buffer + 16);
  for (int i = 31; i >= 0; --i) {
    buffer[i] = 0;
    int paddedLength = i <= 16 ? 16 : (i <= 24 ? 24 : 32);
    TwofishScheduleKey(tables, buffer, i, &a);
    TwofishScheduleKey(tables, buffer, paddedLength, &b);
    Require(std::memcmp(&a, &b, sizeof a) == 0);
  }
}

}  // namespace

void TwofishSetup(TwofishTables* tables) {
  Require(twofish_internal::RotationsAreRight(twofish_internal::Rol, twofish_internal::Ror));
  twofish_internal::BuildTables(tables);
  Require(twofish_internal::KnownAnswersHold(tables));
  CheckChains(tables);
  CheckShortKeys(tables);
}

}  // namespace lumenkeep
