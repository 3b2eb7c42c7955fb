// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/windows/unique_handle.h"

#include <windows.h>

namespace lumenkeep {

// Ends ownership in two ways: Reset drops the close result and restores the thread's last error,
// while Close returns the result to its caller.
void UniqueHandle::Reset(void* handle) {
  if (handle_ != nullptr) {
    const DWORD saved = ::GetLastError();
    ::CloseHandle(handle_);
    ::SetLastError(saved);
  }
  handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool UniqueHandle::Close() {
  void* const handle = Release();
  // Holding nothing counts as success.
  return handle == nullptr || ::CloseHandle(handle) != 0;
}

}  // namespace lumenkeep
