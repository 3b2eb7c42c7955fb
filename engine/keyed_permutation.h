// A permutation of the numbers 0..size-1 chosen by a secret key, computed one
// number at a time without a table of all of them. Sealed carriers use it to
// scatter a message's bits over the whole image: without the key the chosen
// samples are a random-looking subset; with it, reader and writer find the
// same samples in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "crypto/sealed_crypto.h"

namespace lumenkeep {

class KeyedPermutation {
 public:
  // Largest size supported: every index fits 32 bits.
  static constexpr uint64_t kMaxSize = uint64_t{1} << 32;

  // `size` from 1 to kMaxSize. The key must serve no other purpose.
  KeyedPermutation(const uint8_t key[kSealedKeySize], uint64_t size);
  ~KeyedPermutation();
  KeyedPermutation(const KeyedPermutation&) = delete;
  KeyedPermutation& operator=(const KeyedPermutation&) = delete;

  uint64_t size() const { return size_; }

  // Where `index` (below size) goes; distinct indices give distinct results,
  // all below size.
  uint64_t operator()(uint64_t index) const;

 private:
  uint32_t Shuffle(uint32_t value) const;

  uint64_t size_;
  unsigned highBits_;  // the two halves of a value in the Feistel network
  unsigned lowBits_;
  // One table per round: the round function, drawn from the key's stream.
  // Even rounds map the low half to a mask for the high half, odd rounds the
  // other way round.
  std::vector<uint16_t> rounds_;
  std::size_t highTableSize_;
  std::size_t lowTableSize_;
};

}  // namespace lumenkeep
