// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// SHA-256 (FIPS 180-4) as a plain context record and three free functions,
// plus the password-to-key derivation built on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumenkeep {

struct Sha256Context {
  uint32_t chaining[8];  // H0..H7
  uint64_t bitCount;     // message bits added so far
  uint8_t buffer[64];    // the incomplete block; also the compression's message schedule
};

constexpr std::size_t kSha256DigestSize = 32;

// Starts a new message. A null context is ignored.
void Sha256Init(Sha256Context* context);

// Adds `length` bytes to the message. A length of 0 leaves the context untouched.
void Sha256Update(Sha256Context* context, const uint8_t* data, uint32_t length);

// Writes the 32-byte digest and then zeroes every field of the context.
void Sha256Final(Sha256Context* context, uint8_t digest[kSha256DigestSize]);

// The cipher key for a password: the SHA-256 digest of exactly its bytes (no
// salt, no stretching). Leaves no copy of the password in its own frame.
void DeriveKey(const uint8_t* password, std::size_t length, uint8_t key[kSha256DigestSize]);

}  // namespace lumenkeep
