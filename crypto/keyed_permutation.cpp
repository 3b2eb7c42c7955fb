// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/keyed_permutation.h"

#include <cstdlib>

#include "base/byte_order.h"
#include "crypto/secure_wipe.h"

namespace lumenkeep {

// The structure is a Feistel network over a grid instead of over bit strings
// (as in the NIST format-preserving modes), with independent random round
// functions; Feistel networks with random round functions are pseudo-random
// permutations from four rounds on (Luby and Rackoff). Eight leave a wide
// margin for a few table lookups more.

KeyedPermutation::KeyedPermutation(const uint8_t key[kSealedKeySize], uint64_t size) : size_(size) {
  if (size == 0 || size > kMaxSize) std::abort();
  uint64_t rows = 1;
  while (rows * rows < size) ++rows;
  rows_ = static_cast<uint32_t>(rows);
  columns_ = static_cast<uint32_t>((size + rows - 1) / rows);

  const std::size_t total = (kRounds / 2) * (std::size_t{rows_} + columns_);
  tables_.resize(total);
  // Each entry is a 64-bit little-endian word of the stream taken modulo the
  // side it is added to: the same tables on every machine, and a bias below
  // 2^-48 that nobody can see.
  std::vector<uint8_t> stream(8 * total);
  KeyStream(key, stream.data(), stream.size());
  std::size_t at = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool even = round % 2 == 0;
    const uint32_t entries = even ? columns_ : rows_;
    const uint32_t modulus = even ? rows_ : columns_;
    for (uint32_t i = 0; i < entries; ++i, ++at) {
      tables_[at] = static_cast<uint32_t>(LoadLe64(&stream[8 * at]) % modulus);
    }
  }
  SecureWipe(stream.data(), stream.size());
}

KeyedPermutation::~KeyedPermutation() { SecureWipe(tables_.data(), tables_.size() * sizeof(uint32_t)); }

}  // namespace lumenkeep
