#include "tests/support/reference_carrier.h"

#include <nettle/twofish.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

namespace lumenkeep::test {

std::vector<uint8_t> ReferenceStream(const std::string& password, const std::string& message) {
  uint8_t key[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
  twofish_ctx cipher;
  twofish_set_key(&cipher, sizeof key, key);

  std::vector<uint8_t> plaintext(message.begin(), message.end());
  plaintext.push_back(0xDE);
  plaintext.push_back(0xAD);
  while (plaintext.size() % TWOFISH_BLOCK_SIZE != 0) plaintext.push_back(0xFF);
  std::vector<uint8_t> ciphertext(plaintext.size());
  // nettle enciphers each 16-byte block independently (ECB).
  twofish_encrypt(&cipher, plaintext.size(), ciphertext.data(), plaintext.data());

  const uint32_t length = static_cast<uint32_t>(message.size());
  std::vector<uint8_t> stream(6 + ciphertext.size());
  stream[0] = 0xDE;
  stream[1] = 0xAD;
  for (int i = 0; i < 4; ++i) stream[2 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  std::copy(ciphertext.begin(), ciphertext.end(), stream.begin() + 6);
  return stream;
}

void HideReferenceStream(const std::vector<uint8_t>& stream, std::vector<uint8_t>& samples) {
  if (8 * stream.size() > samples.size()) throw std::runtime_error("stream longer than the image");
  for (std::size_t k = 0; k < stream.size(); ++k) {
    for (std::size_t i = 0; i < 8; ++i) {
      uint8_t& s = samples[8 * k + i];
      s = static_cast<uint8_t>((s & 0xFE) | ((stream[k] >> i) & 1));
    }
  }
}

}  // namespace lumenkeep::test
