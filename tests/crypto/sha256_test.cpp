// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/sha256.h"
#include "tests/support/hex.h"

#include "tests/support/reference_sha256.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace lumenkeep {
namespace {

// Compares the SHA-256 code with published digests and with a separate reference implementation.
// OurDigest drives one context through the required order, Sha256Init, then Sha256Update, then
// Sha256Final, and returns the digest as hex; ReferenceDigest gives the reference answer in the
// same form, so a failure prints two readable strings. Random inputs come from generators with
// fixed seeds, so a failing case comes back on the next run. Later tests drive the context by hand
// to check split input, empty updates and wiping, and the last one holds DeriveKey to the plain
// digest of the password.
std::string OurDigest(const std::vector<uint8_t>& data) {
  Sha256Context c;
  Sha256Init(&c);
  Sha256Update(&c, data.data(), static_cast<uint32_t>(data.size()));
  uint8_t d[32];
  Sha256Final(&c, d);
  return Hex(d, 32);
}

std::string ReferenceDigest(const std::vector<uint8_t>& data) {
  const std::array<uint8_t, 32> d = test::ReferenceSha256(data.data(), data.size());
  return Hex(d.data(), 32);
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
  std::vector<uint8_t> v(n);
  // Each byte uses up one draw and keeps its low eight bits, so adding or reordering calls changes
  // all later data from the same generator.
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

struct Fips180Example {
  std::string message;
  const char* digest;
};

TEST(Sha256, MatchesFips180Examples) {
  const Fips180Example examples[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The lengths matter: 56 bytes leave no room for the padding and length in the first block, and
  // 1000000 is exactly 15625 blocks of 64, so padding takes a block of its own.
  for (const auto& e : examples) {
    EXPECT_EQ(OurDigest(Bytes(e.message)), e.digest) << "message length " << e.message.size();
  }
}

TEST(Sha256, MatchesTheReferenceForEveryLengthUpTo200AndAroundBlockBoundaries) {
  std::mt19937 rng(1);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (std::size_t base : {64u, 128u, 512u, 4096u}) {
    // Padding needs 9 bytes, a marker and an 8-byte length. With base 64, 55 still fits one block
    // and 56 spills into a second; 119 and 120 repeat that edge one block later.
    for (std::size_t n : {base - 9, base - 8, base - 1, base, base + 1, base + 55, base + 56}) {
      lengths.push_back(n);
    }
  }
  for (std::size_t n : lengths) {
    for (int trial = 0; trial < 3; ++trial) {
      auto data = RandomBytes(rng, n);
      ASSERT_EQ(OurDigest(data), ReferenceDigest(data)) << "length " << n;
    }
  }
}

TEST(Sha256, HashesHighBytesAndEmbeddedZerosByLengthNotTerminator) {
  std::vector<uint8_t> high;
  // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would never
  // end.
  for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<uint8_t>(b));
  EXPECT_EQ(OurDigest(high), ReferenceDigest(high));

  std::vector<uint8_t> withZero = {'p', 'w', 0, 'x', 0, 0};
  EXPECT_EQ(OurDigest(withZero), ReferenceDigest(withZero));
  std::vector<uint8_t> truncated = {'p', 'w'};
  // Code that stopped at the first zero would hash both inputs as "pw" and give equal digests.
  EXPECT_NE(OurDigest(withZero), OurDigest(truncated));
}

TEST(Sha256, PiecesGiveTheSameDigestAsOneCall) {
  std::mt19937 rng(2);
  const auto data = RandomBytes(rng, 300);
  const std::string whole = OurDigest(data);

  // Every split point, plus a zero-length piece on each side of it.
  for (std::size_t split = 0; split <= data.size(); ++split) {
    Sha256Context c;
    Sha256Init(&c);
    Sha256Update(&c, data.data(), 0);
    Sha256Update(&c, data.data(), static_cast<uint32_t>(split));
    Sha256Update(&c, data.data() + split, 0);
    Sha256Update(&c, data.data() + split, static_cast<uint32_t>(data.size() - split));
    uint8_t d[32];
    Sha256Final(&c, d);
    ASSERT_EQ(Hex(d, 32), whole) << "split at " << split;
  }

  // Random piece sizes, including runs of tiny pieces.
  for (int trial = 0; trial < 200; ++trial) {
    Sha256Context c;
    Sha256Init(&c);
    std::size_t at = 0;
    while (at < data.size()) {
      // A piece is 0 to 79 bytes, so it may be empty or cross a block edge; the minimum keeps the
      // last one inside the data.
      std::size_t piece = std::min<std::size_t>(rng() % 80, data.size() - at);
      Sha256Update(&c, data.data() + at, static_cast<uint32_t>(piece));
      at += piece;
    }
    uint8_t d[32];
    Sha256Final(&c, d);
    ASSERT_EQ(Hex(d, 32), whole);
  }
}

TEST(Sha256, ZeroLengthUpdateLeavesContextUntouched) {
  Sha256Context c;
  Sha256Init(&c);
  const uint8_t some[] = {1, 2, 3};
  Sha256Update(&c, some, 3);
  Sha256Context before;
  // Copying raw bytes keeps any struct padding equal too, which the memcmp below relies on.
  std::memcpy(&before, &c, sizeof c);
  Sha256Update(&c, nullptr, 0);
  EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
}

TEST(Sha256, FinalZeroesTheWholeContext) {
  Sha256Context c;
  Sha256Init(&c);
  const uint8_t secret[] = "correct horse battery staple";
  // The terminating zero of the literal is left out.
  Sha256Update(&c, secret, sizeof secret - 1);
  uint8_t d[32];
  Sha256Final(&c, d);
  Sha256Context zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof c), 0);
}

TEST(Sha256, InitOfNullContextDoesNothing) {
  Sha256Init(nullptr);  // must simply return
  SUCCEED();
}

TEST(DeriveKey, IsTheDigestOfExactlyThePasswordBytes) {
  std::mt19937 rng(3);
  // These lengths straddle the one-block padding limit at 55 and 56 and the block edge at 64.
  for (std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    auto password = RandomBytes(rng, n);
    uint8_t key[32];
    DeriveKey(password.data(), password.size(), key);
    EXPECT_EQ(Hex(key, 32), ReferenceDigest(password)) << "length " << n;
  }
  uint8_t key[32];
  DeriveKey(nullptr, 0, key);
  EXPECT_EQ(Hex(key, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace lumenkeep
