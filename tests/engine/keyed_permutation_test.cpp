// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/keyed_permutation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lumenkeep {
namespace {

// Two digits make one byte: "f8c7" gives 0xf8, 0xc7. An odd last digit is dropped, and an empty
// string gives no bytes.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::vector<uint8_t> Key(uint8_t fill) { return std::vector<uint8_t>(kSealedKeySize, fill); }

// n results that are all below n and all different must fill [0, n) completely, so no separate
// check for missed positions is needed.
TEST(KeyedPermutation, IsAPermutationOfEverySize) {
  std::vector<uint64_t> sizes;
  for (uint64_t n = 1; n <= 600; ++n) sizes.push_back(n);
  // Mostly sizes at or next to a power of two, where an error in rounding or masking would show.
  for (uint64_t n : {1023, 1024, 1025, 4095, 65535, 65536, 65537, 100003}) sizes.push_back(n);
  for (uint8_t fill : {0x00, 0x5C}) {
    for (uint64_t n : sizes) {
      const KeyedPermutation permutation(Key(fill).data(), n);
      std::vector<bool> seen(n);
      for (uint64_t i = 0; i < n; ++i) {
        const uint64_t p = permutation(i);
        ASSERT_LT(p, n) << "size " << n << ", index " << i;
        ASSERT_FALSE(seen[p]) << "size " << n << ": " << p << " reached twice";
        seen[p] = true;
      }
    }
  }
}

TEST(KeyedPermutation, MatchesTheIndependentlyComputedPositions) {
  // Computed by an independent program from the written-down algorithm: a
  // position key over the 872 samples after the salt of a 1000-sample
  // carrier.
  const auto key = FromHex("f8c7dab073442075b5496bd651eddf645607ca9e7d5ded8c4ac84f2f72ea9d83");
  const uint64_t expected[] = {318, 582, 159, 789, 502, 513, 437, 586, 283, 801, 630, 814, 484, 388, 672, 3};
  const KeyedPermutation permutation(key.data(), 872);
  // Fixes the exact order, from permutation(0) == 318 on. The other tests would accept a different
  // permutation that is just as well spread.
  for (uint64_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(permutation(i), expected[i]) << i;
}

TEST(KeyedPermutation, EveryKeyBitGivesAnotherOrder) {
  constexpr uint64_t kSize = 50000;
  const std::vector<uint8_t> base = Key(0x11);
  const KeyedPermutation reference(base.data(), kSize);
  // Samples the key bits. As 13 shares no factor with 8, the steps also move through the bit
  // places within a byte: bit 13 is bit 5 of byte 1, bit 26 is bit 2 of byte 3.
  for (std::size_t bit = 0; bit < 8 * kSealedKeySize; bit += 13) {
    std::vector<uint8_t> key = base;
    key[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    const KeyedPermutation other(key.data(), kSize);
    int same = 0;
    for (uint64_t i = 0; i < 1000; ++i) same += other(i) == reference(i);
    // Two unrelated orders agree at a given index about once in 50000, so 1000 indices give 0.02
    // matches on average; 10 leaves ample room for chance.
    EXPECT_LT(same, 10) << "key bit " << bit;
  }
}

TEST(KeyedPermutation, SpreadsTheFirstIndicesEvenlyAndFarApart) {
  constexpr uint64_t kSize = 1000003;
  constexpr int kIndices = 20000, kBuckets = 10;
  const KeyedPermutation permutation(Key(0xA7).data(), kSize);
  int buckets[kBuckets] = {};
  double gap = 0;
  uint64_t previous = permutation(0);
  for (uint64_t i = 0; i < kIndices; ++i) {
    const uint64_t p = permutation(i);
    // As p < kSize, the quotient stays within 0 to 9: p = 500000 gives 5000000 / 1000003 = 4.
    ++buckets[p * kBuckets / kSize];
    // The smaller value is taken from the larger because an unsigned difference would wrap around.
    // The first round adds 0, which is why the mean below divides by kIndices - 1.
    gap += static_cast<double>(p > previous ? p - previous : previous - p);
    previous = p;
  }
  // 2000 expected per tenth; a fair spread stays within a few standard
  // deviations (about 42).
  for (int b = 0; b < kBuckets; ++b) {
    EXPECT_NEAR(buckets[b], kIndices / kBuckets, 200) << "tenth " << b;
  }
  // Two random points of [0, n) lie n/3 apart on average.
  EXPECT_NEAR(gap / (kIndices - 1), kSize / 3.0, kSize / 30.0);
}

TEST(KeyedPermutation, CoversTheLargestSize) {
  const KeyedPermutation permutation(Key(3).data(), KeyedPermutation::kMaxSize);
  uint64_t largest = 0;
  // Among 5000 evenly spread positions some must land in the upper half; a result cut to too few
  // bits would keep the maximum low.
  for (uint64_t i = 0; i < 5000; ++i) largest = std::max(largest, permutation(i));
  EXPECT_LT(largest, KeyedPermutation::kMaxSize);
  EXPECT_GT(largest, KeyedPermutation::kMaxSize / 2);
  // The last two valid indices, which the loop above does not reach.
  EXPECT_NE(permutation(KeyedPermutation::kMaxSize - 1), permutation(KeyedPermutation::kMaxSize - 2));
}

TEST(KeyedPermutationDeathTest, RefusesSizesItCannotServe) {
  // The empty pattern matches any output, so only the death itself is tested. The sizes lie just
  // outside both ends of the accepted range.
  EXPECT_DEATH(KeyedPermutation(Key(0).data(), 0), "");
  EXPECT_DEATH(KeyedPermutation(Key(0).data(), KeyedPermutation::kMaxSize + 1), "");
}

}  // namespace
}  // namespace lumenkeep
