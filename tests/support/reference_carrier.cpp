// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/reference_carrier.h"

#include <nettle/twofish.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "tests/support/reference_sha256.h"

namespace lumenkeep::test {

std::vector<uint8_t> ReferenceStream(const std::string& password, const std::string& message) {
  const std::array<uint8_t, 32> key = ReferenceSha256(password.data(), password.size());
  twofish_ctx cipher;
  twofish_set_key(&cipher, key.size(), key.data());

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

std::vector<uint8_t> ReferenceDecipher(const std::string& password, const std::vector<uint8_t>& ciphertext) {
  if (ciphertext.size() % TWOFISH_BLOCK_SIZE != 0) throw std::runtime_error("not whole blocks");
  const std::array<uint8_t, 32> key = ReferenceSha256(password.data(), password.size());
  twofish_ctx cipher;
  twofish_set_key(&cipher, key.size(), key.data());
  std::vector<uint8_t> plaintext(ciphertext.size());
  twofish_decrypt(&cipher, ciphertext.size(), plaintext.data(), ciphertext.data());
  return plaintext;
}

std::vector<uint8_t> HiddenStreamBytes(const std::vector<uint8_t>& samples, std::size_t first, std::size_t count) {
  if (8 * (first + count) > samples.size()) throw std::runtime_error("stream longer than the image");
  std::vector<uint8_t> bytes(count);
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t i = 0; i < 8; ++i) bytes[k] = static_cast<uint8_t>(bytes[k] | (samples[8 * (first + k) + i] & 1) << i);
  }
  return bytes;
}

std::size_t BlocksStillOpen(const std::vector<uint8_t>& samples, const std::string& password,
                            const std::string& message) {
  const std::vector<uint8_t> stream = ReferenceStream(password, message);
  const std::vector<uint8_t> written(stream.begin() + 6, stream.end());
  const std::vector<uint8_t> plaintext = ReferenceDecipher(password, written);
  const std::vector<uint8_t> now = ReferenceDecipher(password, HiddenStreamBytes(samples, 6, written.size()));
  std::size_t open = 0;
  for (std::size_t block = 0; block < plaintext.size(); block += TWOFISH_BLOCK_SIZE) {
    open += std::equal(now.begin() + static_cast<std::ptrdiff_t>(block),
                       now.begin() + static_cast<std::ptrdiff_t>(block + TWOFISH_BLOCK_SIZE),
                       plaintext.begin() + static_cast<std::ptrdiff_t>(block));
  }
  return open;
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
