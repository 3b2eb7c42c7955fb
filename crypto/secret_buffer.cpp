// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crypto/secret_buffer.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "crypto/sodium_start.h"

namespace lumenkeep {

void WipeString(std::string* text) {
  // Growing to the capacity never moves the buffer.
  text->resize(text->capacity());
  SecureWipe(&(*text)[0], text->size());
  text->clear();
}

SecretString::SecretString(std::size_t size) { Resize(size); }

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  WipeString(&text_);
  text_.swap(other.text_);
  return *this;
}

void SecretString::Resize(std::size_t size) {
  if (size > text_.capacity()) {
    std::string larger;
    larger.reserve(size);
    larger.assign(text_);
    WipeString(&text_);
    text_.swap(larger);
  }
  text_.resize(size);
}

void SecretString::Assign(const char* data, std::size_t size) {
  WipeString(&text_);
  Resize(size);
  if (size > 0) std::memcpy(&text_[0], data, size);
}

LockedSecret::LockedSecret(std::string_view secret) {
  // sodium_malloc learns the page size when the library starts.
  EnsureSodium();
  // Never zero bytes: an empty secret still has an address to hand out.
  bytes_ = static_cast<uint8_t*>(sodium_malloc(std::max<std::size_t>(secret.size(), 1)));
  if (bytes_ == nullptr) throw std::bad_alloc();
  size_ = secret.size();
  if (size_ > 0) std::memcpy(bytes_, secret.data(), size_);
}

LockedSecret& LockedSecret::operator=(const LockedSecret& other) {
  if (this != &other) *this = LockedSecret(other);
  return *this;
}

LockedSecret::LockedSecret(LockedSecret&& other) noexcept : bytes_(other.bytes_), size_(other.size_) {
  other.bytes_ = nullptr;
  other.size_ = 0;
}

LockedSecret& LockedSecret::operator=(LockedSecret&& other) noexcept {
  if (this != &other) {
    Release();
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
  }
  return *this;
}

LockedSecret::~LockedSecret() { Release(); }

void LockedSecret::Release() noexcept {
  // sodium_free wipes the bytes and unlocks them before giving them back.
  if (bytes_ != nullptr) sodium_free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
}

}  // namespace lumenkeep
