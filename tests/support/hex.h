// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Bytes as lower-case hex, and the hex of their SHA-256: how tests write the
// values they compare with published or pinned ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/sha256.h"

namespace lumenkeep {

inline std::string Hex(const uint8_t* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// With this project's own SHA-256.
inline std::string Sha256Hex(const uint8_t* bytes, std::size_t size) {
  Sha256Context context;
  Sha256Init(&context);
  Sha256Update(&context, bytes, static_cast<uint32_t>(size));
  uint8_t digest[kSha256DigestSize];
  Sha256Final(&context, digest);
  return Hex(digest, sizeof digest);
}

}  // namespace lumenkeep
