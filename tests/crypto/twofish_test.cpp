// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/twofish.h"

#include <gtest/gtest.h>
// libgcrypt is the second reference on Linux; the Windows build has nettle only.
#ifndef _WIN32
#include <gcrypt.h>
#endif
#include <nettle/twofish.h>

#include <array>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "crypto/twofish_internal.h"
#include "crypto/twofish_selftest_data.h"

namespace lumenkeep {
namespace {

using Block = std::array<uint8_t, 16>;

// Rounds a key length up to the next standard size: 0 to 16 gives 16, 17 gives 24 and 25 gives 32.
int PaddedLength(int length) { return length <= 16 ? 16 : (length <= 24 ? 24 : 32); }

// The tables are built once per suite and shared by its tests, which only read them; a test that
// wants to damage tables must work on its own copy.
class TwofishTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TwofishSetup(&tables_);
#ifndef _WIN32
    // libgcrypt expects this call before other use, as it initialises the library.
    gcry_check_version(nullptr);
#endif
  }
  static TwofishTables tables_;

  TwofishSchedule Schedule(const uint8_t* key, int length) {
    TwofishSchedule s;
    TwofishScheduleKey(&tables_, key, length, &s);
    return s;
  }
};
TwofishTables TwofishTest::tables_;

// nettle, given the key zero-padded to a standard length.
Block NettleEncrypt(const uint8_t* key, int length, const Block& in, bool decrypt = false) {
  // The zero fill supplies the padding: a 5-byte key is followed by 11 zeros and passed as 16
  // bytes. The length must not exceed 32, or the copy would overrun the array.
  uint8_t padded[32] = {};
  std::memcpy(padded, key, static_cast<std::size_t>(length));
  twofish_ctx ctx;
  twofish_set_key(&ctx, static_cast<std::size_t>(PaddedLength(length)), padded);
  Block out;
  if (decrypt) {
    twofish_decrypt(&ctx, 16, out.data(), in.data());
  } else {
    twofish_encrypt(&ctx, 16, out.data(), in.data());
  }
  return out;
}

#ifndef _WIN32
// libgcrypt supports 16- and 32-byte Twofish keys.
Block GcryptEncrypt(const uint8_t* key, int length, const Block& in) {
  gcry_cipher_hd_t h;
  // libgcrypt treats the two key sizes as separate algorithms. ECB over a single block is the bare
  // cipher, with no chaining or IV to add.
  int algo = length == 16 ? GCRY_CIPHER_TWOFISH128 : GCRY_CIPHER_TWOFISH;
  // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
  // function that returns a Block.
  EXPECT_EQ(gcry_cipher_open(&h, algo, GCRY_CIPHER_MODE_ECB, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(h, key, static_cast<std::size_t>(length)), 0u);
  Block out;
  EXPECT_EQ(gcry_cipher_encrypt(h, out.data(), 16, in.data(), 16), 0u);
  gcry_cipher_close(h);
  return out;
}
#endif

TEST_F(TwofishTest, ZeroKeysGivePublishedKnownAnswers) {
  // Published: the all-zero key of each length enciphering the zero block.
  const struct {
    int length;
    Block expected;
  } cases[] = {
      {16, {0x9F, 0x58, 0x9F, 0x5C, 0xF6, 0x12, 0x2C, 0x32, 0xB6, 0xBF, 0xEC, 0x2F, 0x2A, 0xE8, 0xC3, 0x5A}},
      {24, {0xEF, 0xA7, 0x1F, 0x78, 0x89, 0x65, 0xBD, 0x44, 0x53, 0xF8, 0x60, 0x17, 0x8F, 0xC1, 0x91, 0x01}},
      {32, {0x57, 0xFF, 0x73, 0x9D, 0x4D, 0xC9, 0x2C, 0x1B, 0xD7, 0xFC, 0x01, 0x70, 0x0C, 0xC8, 0x21, 0x6F}},
  };
  const uint8_t zeros[32] = {};
  for (const auto& c : cases) {
    TwofishSchedule s = Schedule(zeros, c.length);
    Block out;
    TwofishEncryptBlock(&s, zeros, out.data());
    EXPECT_EQ(out, c.expected) << "key length " << c.length;
    // Nettle must give the same block, which also shows that the helper pads and calls it
    // correctly before other tests lean on it.
    EXPECT_EQ(out, NettleEncrypt(zeros, c.length, Block{})) << "key length " << c.length;
  }
}

// The values that TwofishSetup relies on must be the published ones; they are
// rebuilt here from the chain rule with nettle, not with our own cipher.
TEST_F(TwofishTest, StoredSelfTestValuesFollowFromTheChainRuleInNettle) {
  using namespace twofish_selftest;
  for (int i = 0; i < 3; ++i) {
    const int length = kChainKeyLengths[i];
    // The two extra blocks in front let the chain start from zeros without special cases. Step 1
    // takes its key from v[1] and v[0], enciphers v[2] and stores the result in v[3].
    std::vector<Block> v(kChainSteps + 3, Block{});  // v[s + 2] is V(s)
    for (int step = 1; step <= kChainSteps; ++step) {
      // All 32 bytes are filled, but only the first `length` count: a 24-byte key takes just 8
      // bytes of the older block.
      uint8_t key[32];
      std::memcpy(key, v[step].data(), 16);           // V(s-2)
      std::memcpy(key + 16, v[step - 1].data(), 16);  // V(s-3)
      v[step + 2] = NettleEncrypt(key, length, v[step + 1]);

      const KnownAnswer& answer = kKnownAnswers[i];
      // These are the first steps whose key holds no starting zeros. A 16-byte key at step 3 is
      // V(1); longer keys also need the block before it, so they wait for step 4, with V(2) and
      // V(1).
      const int answerStep = length == 16 ? 3 : 4;
      if (step == answerStep) {
        EXPECT_EQ(answer.keyLength, length);
        EXPECT_EQ(std::memcmp(answer.key, key, static_cast<std::size_t>(length)), 0) << length;
        EXPECT_EQ(std::memcmp(answer.plaintext, v[step + 1].data(), 16), 0) << length;
        EXPECT_EQ(std::memcmp(answer.ciphertext, v[step + 2].data(), 16), 0) << length;
      }
    }
    // The last link depends on all the earlier ones, so this one comparison covers the whole
    // chain.
    EXPECT_EQ(std::memcmp(kChainFinal[i], v[kChainSteps + 2].data(), 16), 0) << length;
  }
}

TEST_F(TwofishTest, MatchesNettleForRandomKeysOfEveryLengthBothWays) {
  std::mt19937 rng(7);
  for (int length = 0; length <= 32; ++length) {
    for (int trial = 0; trial < 150; ++trial) {
      uint8_t key[32];
      // All 32 bytes are random even for a shorter key, so a schedule that read past `length`
      // would disagree with nettle, which sees zeros there.
      for (auto& b : key) b = static_cast<uint8_t>(rng());
      TwofishSchedule s = Schedule(key, length);
      Block plain, cipher, back;
      for (auto& b : plain) b = static_cast<uint8_t>(rng());

      TwofishEncryptBlock(&s, plain.data(), cipher.data());
      ASSERT_EQ(cipher, NettleEncrypt(key, length, plain)) << "length " << length;

      // An unrelated block is deciphered, not the ciphertext from above, so decryption is judged
      // against nettle on its own and not merely as the inverse of our encryption.
      Block foreign;
      for (auto& b : foreign) b = static_cast<uint8_t>(rng());
      TwofishDecryptBlock(&s, foreign.data(), back.data());
      ASSERT_EQ(back, NettleEncrypt(key, length, foreign, /*decrypt=*/true)) << "length " << length;
    }
  }
}

#ifndef _WIN32
TEST_F(TwofishTest, MatchesLibgcryptFor16And32ByteKeys) {
  std::mt19937 rng(8);
  for (int length : {16, 32}) {
    for (int trial = 0; trial < 500; ++trial) {
      uint8_t key[32];
      for (auto& b : key) b = static_cast<uint8_t>(rng());
      Block plain, cipher;
      for (auto& b : plain) b = static_cast<uint8_t>(rng());
      TwofishSchedule s = Schedule(key, length);
      TwofishEncryptBlock(&s, plain.data(), cipher.data());
      ASSERT_EQ(cipher, GcryptEncrypt(key, length, plain)) << "length " << length;
    }
  }
}
#endif

TEST_F(TwofishTest, DecryptInvertsEncryptAndWorksInPlace) {
  std::mt19937 rng(9);
  for (int trial = 0; trial < 1000; ++trial) {
    uint8_t key[32];
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    TwofishSchedule s = Schedule(key, 32);
    Block plain, cipher, back;
    for (auto& b : plain) b = static_cast<uint8_t>(rng());
    TwofishEncryptBlock(&s, plain.data(), cipher.data());
    TwofishDecryptBlock(&s, cipher.data(), back.data());
    ASSERT_EQ(back, plain);

    // Input and output are the same buffer here, so the cipher must read the whole block before it
    // overwrites any of it. The results must equal those made with separate buffers.
    Block inPlace = plain;
    TwofishEncryptBlock(&s, inPlace.data(), inPlace.data());
    ASSERT_EQ(inPlace, cipher);
    TwofishDecryptBlock(&s, inPlace.data(), inPlace.data());
    ASSERT_EQ(inPlace, plain);
  }
}

TEST_F(TwofishTest, ShortKeysScheduleLikeTheirZeroPaddedForm) {
  std::mt19937 rng(10);
  uint8_t key[32];
  for (auto& b : key) b = static_cast<uint8_t>(rng());
  for (int length = 0; length <= 32; ++length) {
    uint8_t padded[32] = {};
    std::memcpy(padded, key, static_cast<std::size_t>(length));
    TwofishSchedule shortForm = Schedule(key, length);
    TwofishSchedule paddedForm = Schedule(padded, PaddedLength(length));
    // The schedules themselves are compared, not a ciphertext, so a difference shows whatever the
    // plaintext. For length 17 the padded form adds 7 zeros to reach 24.
    EXPECT_EQ(std::memcmp(&shortForm, &paddedForm, sizeof shortForm), 0) << "length " << length;
  }
  // Length 0 ignores the key bytes entirely.
  const uint8_t zeros[16] = {};
  TwofishSchedule empty = Schedule(key, 0);
  TwofishSchedule zero16 = Schedule(zeros, 16);
  EXPECT_EQ(std::memcmp(&empty, &zero16, sizeof empty), 0);
}

TEST_F(TwofishTest, SchedulingIsDeterministicAndWritesEveryWord) {
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 7);
  TwofishSchedule a, b;
  // The two schedules start from opposite bytes, so a word that scheduling left unwritten would
  // stay 0x00 in one and 0xFF in the other.
  std::memset(&a, 0x00, sizeof a);
  std::memset(&b, 0xFF, sizeof b);
  TwofishScheduleKey(&tables_, key, 32, &a);
  TwofishScheduleKey(&tables_, key, 32, &b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(TwofishTest, SetupBuildsTheSameTablesEveryTime) {
  TwofishTables again;
  // The filler makes an entry that setup skipped stand out. Equality also shows that the shared
  // tables are still as setup builds them.
  std::memset(&again, 0xA5, sizeof again);
  TwofishSetup(&again);
  EXPECT_EQ(std::memcmp(&again, &tables_, sizeof again), 0);
  // Published first entries of the two permutations.
  EXPECT_EQ(again.q0[0], 0xA9);
  EXPECT_EQ(again.q1[0], 0x75);
}

// The self-checks TwofishSetup stops on must see a fault when there is one.
uint32_t RolOffByOne(uint32_t x, unsigned n) { return twofish_internal::Rol(x, n + 1); }
// Bits pushed out at the top are lost: 0x80000001 by 1 gives 2, where a rotation gives 3.
uint32_t ShiftLeftWithoutWrap(uint32_t x, unsigned n) { return x << n; }
// Wrong for a count of 31 alone, so the check catches it only if it tries that count.
uint32_t RorOfWidth31Only(uint32_t x, unsigned n) { return n == 31 ? x : twofish_internal::Ror(x, n); }

TEST(TwofishSelfChecks, RotationCheckPassesTheCiphersRotationsOnly) {
  using twofish_internal::Rol;
  using twofish_internal::Ror;
  using twofish_internal::RotationsAreRight;
  EXPECT_TRUE(RotationsAreRight(Rol, Ror));
  // Swapped, the two still undo each other, so a check that only rotated there and back would
  // accept them.
  EXPECT_FALSE(RotationsAreRight(Ror, Rol));
  EXPECT_FALSE(RotationsAreRight(RolOffByOne, Ror));
  EXPECT_FALSE(RotationsAreRight(ShiftLeftWithoutWrap, Ror));
  EXPECT_FALSE(RotationsAreRight(Rol, RorOfWidth31Only));
}

TEST_F(TwofishTest, KnownAnswerCheckSeesWrongTables) {
  TwofishTables built;
  twofish_internal::BuildTables(&built);
  // BuildTables makes the tables without the checks, so this match lets the faults below start
  // from the same tables that the cipher uses.
  EXPECT_EQ(std::memcmp(&built, &tables_, sizeof built), 0) << "the checks add nothing to the tables";
  EXPECT_TRUE(twofish_internal::KnownAnswersHold(&built));
  const struct {
    const char* what;
    void (*spoil)(TwofishTables*);
  } faults[] = {
      {"two entries of q0 swapped", [](TwofishTables* t) { std::swap(t->q0[0], t->q0[1]); }},
      {"two entries of q1 swapped", [](TwofishTables* t) { std::swap(t->q1[200], t->q1[201]); }},
      {"one bit of an MDS column",
       [](TwofishTables* t) {
         // The bit is flipped in the whole column, so the fault does not depend on which entries
         // the known answers happen to look up.
         for (uint32_t& entry : t->mds[2]) entry ^= 1u << 7;
       }},
  };
  for (const auto& fault : faults) {
    // A fresh copy for each fault keeps an earlier one from hiding whether the next is noticed.
    TwofishTables broken = built;
    fault.spoil(&broken);
    EXPECT_FALSE(twofish_internal::KnownAnswersHold(&broken)) << fault.what;
  }
}

using TwofishDeathTest = TwofishTest;

TEST_F(TwofishDeathTest, KeyLengthOutsideZeroTo32StopsTheProgram) {
  // With 40 bytes, a length of 33 still lies inside the array, so the death has to come from the
  // length and not from a stray read. The empty pattern accepts any message.
  uint8_t key[40] = {};
  TwofishSchedule s;
  EXPECT_DEATH(TwofishScheduleKey(&tables_, key, 33, &s), "");
  EXPECT_DEATH(TwofishScheduleKey(&tables_, key, -1, &s), "");
}

}  // namespace
}  // namespace lumenkeep
