// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The carrier format worked out without the engine: the hidden byte stream
// for a password and message, enciphered with nettle's Twofish under
// OpenSSL's SHA-256 of the password, and written into bit 0 of samples.
// Tests hold the engine's files against it, and the pinned carriers were
// made with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumenkeep::test {

// Marker 0xDE 0xAD, the message length (4 bytes, least significant first),
// then the ciphertext of message, 0xDE 0xAD and 0xFF padding to whole
// 16-byte blocks, each block enciphered on its own.
std::vector<uint8_t> ReferenceStream(const std::string& password, const std::string& message);

// Deciphers whole 16-byte blocks of a stream's ciphertext (the stream past
// its first 6 bytes) under `password`, each block on its own.
std::vector<uint8_t> ReferenceDecipher(const std::string& password, const std::vector<uint8_t>& ciphertext);

// Bytes [first, first + count) of the stream hidden in bit 0 of `samples`.
std::vector<uint8_t> HiddenStreamBytes(const std::vector<uint8_t>& samples, std::size_t first, std::size_t count);

// How many 16-byte blocks of the default-format stream of `message` under
// `password`, hidden at the start of `samples` once, still decipher there to
// what they held: every block right after hiding, none once it is gone.
std::size_t BlocksStillOpen(const std::vector<uint8_t>& samples, const std::string& password,
                            const std::string& message);

// Writes `stream` into bit 0 of `samples` (planar), bit i of byte k into
// sample 8k + i, leaving every other bit alone.
void HideReferenceStream(const std::vector<uint8_t>& stream, std::vector<uint8_t>& samples);

}  // namespace lumenkeep::test
