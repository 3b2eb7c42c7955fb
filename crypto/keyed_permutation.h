// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A permutation of the numbers 0..size-1 chosen by a secret key, computed one
// number at a time without a table of all of them. Sealed carriers use it to
// scatter a message's bits over the whole image: without the key the chosen
// samples are a random-looking subset; with it, reader and writer find the
// same samples in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/sealed_crypto.h"

namespace lumenkeep {

class KeyedPermutation {
 public:
  // Largest size supported: every number fits 32 bits.
  static constexpr uint64_t kMaxSize = uint64_t{1} << 32;

  // `size` from 1 to kMaxSize. The key must serve no other purpose.
  KeyedPermutation(const uint8_t key[kSealedKeySize], uint64_t size);
  ~KeyedPermutation();
  KeyedPermutation(const KeyedPermutation&) = delete;
  KeyedPermutation& operator=(const KeyedPermutation&) = delete;

  uint64_t size() const { return size_; }

  // Where `index` (below size) goes; distinct indices give distinct results,
  // all below size.
  uint64_t operator()(uint64_t index) const {
    // The network permutes rows x columns >= size numbers, fewer than
    // size + rows; following the cycle from `index` until it comes back into
    // range keeps it a permutation of 0..size-1 (cycle walking), and almost
    // never takes a second step.
    uint64_t value = Shuffle(index);
    while (value >= size_) value = Shuffle(value);
    return value;
  }

 private:
  uint64_t Shuffle(uint64_t value) const {
    // Every number on the grid fits 32 bits, and 32-bit division is the
    // quicker one.
    const uint32_t number = static_cast<uint32_t>(value);
    uint32_t row = number / columns_;
    uint32_t column = number % columns_;
    const uint32_t* table = tables_.data();
    for (int round = 0; round < kRounds; round += 2) {
      row += table[column];
      row -= row >= rows_ ? rows_ : 0;
      table += columns_;
      column += table[row];
      column -= column >= columns_ ? columns_ : 0;
      table += rows_;
    }
    return uint64_t{row} * columns_ + column;
  }

  static constexpr int kRounds = 8;
  uint64_t size_;
  // A number is a (row, column) pair of a rows x columns grid, the smallest
  // near-square one that holds size numbers.
  uint32_t rows_;
  uint32_t columns_;
  // The round functions, drawn from the key's stream: even rounds add
  // tables[column] to the row (modulo rows), odd rounds tables[row] to the
  // column (modulo columns).
  std::vector<uint32_t> tables_;
};

}  // namespace lumenkeep
