// A byte buffer that is wiped before its memory is given back: keys,
// plaintext and ciphertext must not linger in freed heap blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/secure_wipe.h"

namespace lumenkeep {

class SecretBuffer {
 public:
  explicit SecretBuffer(std::size_t size) : bytes_(size) {}
  ~SecretBuffer() { SecureWipe(bytes_.data(), bytes_.size()); }
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  uint8_t operator[](std::size_t i) const { return bytes_[i]; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace lumenkeep
