// TwofishSetup: builds the fixed tables and proves them, and the cipher built
// on them, against the published Twofish test values before any key is used.
// A build whose cipher is wrong must never touch a user's image.

#include <cstdlib>
#include <cstring>

#include "crypto/twofish.h"
#include "crypto/twofish_selftest_data.h"

namespace lumenkeep {
namespace {

using namespace twofish_selftest;

[[noreturn]] void Stop() { std::abort(); }

void Require(bool condition) {
  if (!condition) Stop();
}

inline bool SameBlock(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 16) == 0; }

// Guards against a compiler or platform that rotates differently from the
// shift-and-or form the cipher relies on.
void CheckRotations() {
  volatile uint32_t constant = 0x78563412;
  const uint32_t x = constant;
  for (unsigned n = 1; n < 32; ++n) {
    uint32_t left = (x << n) | (x >> (32 - n));
    uint32_t right = (x >> n) | (x << (32 - n));
    uint32_t viaRightLeft = (x >> (32 - n)) | (x << n);
    uint32_t viaLeftRight = (x << (32 - n)) | (x >> n);
    Require(left == viaRightLeft && right == viaLeftRight);
    Require(((left >> n) | (left << (32 - n))) == x);
  }
}

void CheckKnownAnswers(const TwofishTables* tables) {
  TwofishSchedule schedule;
  uint8_t block[16];
  for (const KnownAnswer& answer : kKnownAnswers) {
    TwofishScheduleKey(tables, answer.key, answer.keyLength, &schedule);
    for (int round = 0; round < 2; ++round) {
      TwofishEncryptBlock(&schedule, answer.plaintext, block);
      Require(SameBlock(block, answer.ciphertext));
      TwofishDecryptBlock(&schedule, answer.ciphertext, block);
      Require(SameBlock(block, answer.plaintext));
    }
  }
}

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
  CheckRotations();
  TwofishBuildTables(tables);
  CheckKnownAnswers(tables);
  CheckChains(tables);
  CheckShortKeys(tables);
}

}  // namespace lumenkeep
