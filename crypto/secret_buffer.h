// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Holders for secrets (keys, passwords, plaintext, ciphertext) that wipe
// every byte they held before its memory is given back:
//
// - SecretBuffer: a fixed number of bytes, for keys and working buffers.
// - SecretString: text or bytes of changing length, as a std::string for the
//   interfaces that take one; growing it wipes the buffer it leaves.
// - LockedSecret: a secret kept for long (a password an engine keeps for
//   later keys), in memory locked against swapping and fenced by guard pages.
//
// WipeString is the one way to wipe a plain std::string that must stay one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// Overwrites `text`'s whole buffer, up to its capacity (a string that shrank
// keeps its old bytes beyond its end), and leaves it empty. The buffer stays
// the string's.
void WipeString(std::string* text);

class SecretString {
 public:
  SecretString() = default;
  // `size` zero bytes, in a buffer of exactly that room.
  explicit SecretString(std::size_t size);
  SecretString(SecretString&& other) noexcept { text_.swap(other.text_); }
  SecretString& operator=(SecretString&& other) noexcept;
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  ~SecretString() { WipeString(&text_); }

  const std::string& str() const { return text_; }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char* data() { return &text_[0]; }
  const char* data() const { return text_.data(); }

  // Keeps the first `size` bytes (zeros after them); a larger buffer, when
  // needed, is taken before the old one is wiped and given back.
  void Resize(std::size_t size);
  // Wipes what is held and holds a copy of `size` bytes at `data` instead.
  void Assign(const char* data, std::size_t size);
  // Exchanges buffers with a plain string, for an interface that hands out
  // or takes a std::string; the caller wipes what it then holds.
  void Swap(std::string& other) noexcept { text_.swap(other); }

 private:
  std::string text_;
};

class LockedSecret {
 public:
  // Holds nothing, and no memory.
  LockedSecret() = default;
  // A copy of `secret`. Throws std::bad_alloc when no such memory is left.
  explicit LockedSecret(std::string_view secret);
  LockedSecret(const LockedSecret& other) : LockedSecret(other.view()) {}
  LockedSecret& operator=(const LockedSecret& other);
  LockedSecret(LockedSecret&& other) noexcept;
  LockedSecret& operator=(LockedSecret&& other) noexcept;
  ~LockedSecret();

  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_), size_}; }
  const uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void Release() noexcept;

  uint8_t* bytes_ = nullptr;  // from sodium_malloc, or null while holding nothing
  std::size_t size_ = 0;
};

}  // namespace lumenkeep
