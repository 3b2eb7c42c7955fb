// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// SHA-256 from a library other than ours, for the tests' independent
// references: OpenSSL where it is built (Linux), nettle where only nettle is
// (the Windows build).
#pragma once

#ifdef _WIN32
#include <nettle/sha2.h>
#else
#include <openssl/sha.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumenkeep::test {

inline std::array<uint8_t, 32> ReferenceSha256(const void* data, std::size_t size) {
  std::array<uint8_t, 32> digest{};
#ifdef _WIN32
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, size, static_cast<const uint8_t*>(data));
  sha256_digest(&context, digest.size(), digest.data());
#else
  SHA256(static_cast<const unsigned char*>(data), size, digest.data());
#endif
  return digest;
}

}  // namespace lumenkeep::test
