// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The cryptography of sealed carriers, every piece of it from libsodium:
// Argon2id turns the password into keys, XChaCha20-Poly1305 encrypts and
// authenticates, ChaCha20 gives a reproducible keyed stream, and the system
// supplies random bytes. A thin layer of plain records and free functions,
// so that the engine never calls the library itself. Safe to call from any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumenkeep {

constexpr std::size_t kSealedSaltSize = 16;
constexpr std::size_t kSealedKeySize = 32;
constexpr std::size_t kSealedNonceSize = 24;
constexpr std::size_t kSealedTagSize = 16;

// What one Argon2id derivation costs: passes over the memory, and its size.
struct PasswordCost {
  uint64_t passes;
  uint64_t memoryBytes;
};

// Derives `size` (16 or more) key bytes from the password's exact bytes and a
// 16-byte salt with Argon2id version 1.3. False when the memory cannot be had
// or the cost is outside what the algorithm allows; `key` is then zeroed.
[[nodiscard]]
bool DerivePasswordKey(const uint8_t* password, std::size_t length, const uint8_t salt[kSealedSaltSize],
                       const PasswordCost& cost, uint8_t* key, std::size_t size);

// Encrypts `length` bytes and appends the 16-byte tag: `sealed` receives
// length + 16 bytes. `extra` is authenticated, not encrypted. A nonce must
// never be used twice with one key.
void SealBytes(const uint8_t key[kSealedKeySize], const uint8_t nonce[kSealedNonceSize], const uint8_t* extra,
               std::size_t extraLength, const uint8_t* plain, std::size_t length, uint8_t* sealed);

// Checks the tag of `sealedLength` (16 or more) bytes and decrypts them into
// `plain` (sealedLength - 16 bytes). False when anything was changed, or when
// key, nonce or `extra` differ from sealing; `plain` then holds no message.
[[nodiscard]]
bool OpenBytes(const uint8_t key[kSealedKeySize], const uint8_t nonce[kSealedNonceSize], const uint8_t* extra,
               std::size_t extraLength, const uint8_t* sealed, std::size_t sealedLength, uint8_t* plain);

// The nonce after `nonce`, read as a little-endian number.
void NextNonce(uint8_t nonce[kSealedNonceSize]);

// `size` bytes of the ChaCha20 stream under `key`: the same bytes for the same
// key, unpredictable without it. The key must serve no other purpose.
void KeyStream(const uint8_t key[kSealedKeySize], uint8_t* out, std::size_t size);

// `size` unpredictable bytes from the system's random source.
void RandomBytes(uint8_t* out, std::size_t size);

}  // namespace lumenkeep
