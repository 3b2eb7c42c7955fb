#include "engine/keyed_permutation.h"

#include <cstdlib>

#include "crypto/secure_wipe.h"

namespace lumenkeep {
namespace {

// A Feistel network whose round functions are independent random functions
// is a pseudo-random permutation from four rounds on (Luby and Rackoff);
// eight leave a wide margin at the cost of a few table lookups.
constexpr int kRounds = 8;

unsigned BitsFor(uint64_t size) {
  unsigned bits = 2;  // the smallest network with two halves of one bit
  while ((uint64_t{1} << bits) < size) ++bits;
  return bits;
}

}  // namespace

KeyedPermutation::KeyedPermutation(const uint8_t key[kSealedKeySize], uint64_t size) : size_(size) {
  if (size == 0 || size > kMaxSize) std::abort();
  const unsigned bits = BitsFor(size);
  highBits_ = (bits + 1) / 2;
  lowBits_ = bits / 2;
  // Even rounds are indexed by the low half, odd rounds by the high half.
  lowTableSize_ = std::size_t{1} << lowBits_;
  highTableSize_ = std::size_t{1} << highBits_;
  const std::size_t total = (kRounds / 2) * (lowTableSize_ + highTableSize_);
  rounds_.resize(total);
  std::vector<uint8_t> stream(2 * total);
  KeyStream(key, stream.data(), stream.size());
  // Entries are read little-endian, so every machine builds the same tables,
  // and cut to the half each one is applied to.
  const uint16_t highMask = static_cast<uint16_t>((1u << highBits_) - 1);
  const uint16_t lowMask = static_cast<uint16_t>((1u << lowBits_) - 1);
  std::size_t at = 0;
  for (int round = 0; round < kRounds; ++round) {
    const bool even = round % 2 == 0;
    const std::size_t entries = even ? lowTableSize_ : highTableSize_;
    for (std::size_t i = 0; i < entries; ++i, ++at) {
      const uint16_t entry = static_cast<uint16_t>(stream[2 * at] | stream[2 * at + 1] << 8);
      rounds_[at] = entry & (even ? highMask : lowMask);
    }
  }
  SecureWipe(stream.data(), stream.size());
}

KeyedPermutation::~KeyedPermutation() { SecureWipe(rounds_.data(), rounds_.size() * sizeof(uint16_t)); }

uint32_t KeyedPermutation::Shuffle(uint32_t value) const {
  const uint32_t lowMask = (uint32_t{1} << lowBits_) - 1;
  uint32_t high = value >> lowBits_;
  uint32_t low = value & lowMask;
  const uint16_t* table = rounds_.data();
  for (int round = 0; round < kRounds; round += 2) {
    high ^= table[low];
    table += lowTableSize_;
    low ^= table[high];
    table += highTableSize_;
  }
  return (high << lowBits_) | low;
}

uint64_t KeyedPermutation::operator()(uint64_t index) const {
  // The network permutes the whole power-of-two range, less than twice the
  // size; following the cycle from `index` until it comes back into range
  // keeps it a permutation of 0..size-1 (cycle walking).
  uint32_t value = static_cast<uint32_t>(index);
  do {
    value = Shuffle(value);
  } while (value >= size_);
  return value;
}

}  // namespace lumenkeep
