// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// An open Windows HANDLE with one owner, closed when the owner is done with
// it. Closing keeps the thread's last error, so that a failure path can still
// report why it failed. Kept free of <windows.h>, which would otherwise reach
// every file that reads images.
#pragma once

namespace lumenkeep {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes a HANDLE; INVALID_HANDLE_VALUE and null both mean none.
  explicit UniqueHandle(void* handle) { Reset(handle); }
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  void* get() const { return handle_; }
  bool valid() const { return handle_ != nullptr; }

  // Closes the handle held, if any, and holds `handle` instead.
  void Reset(void* handle = nullptr);
  [[nodiscard]] void* Release() {
    void* const handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  // Closes now; false when the close failed.
  [[nodiscard]] bool Close();

 private:
  void* handle_ = nullptr;
};

}  // namespace lumenkeep
