// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening and reading an input file on Windows.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "engine/files/file_io.h"
#include "engine/files/windows/win32_text.h"
#include "base/translatable.h"

namespace lumenkeep {

bool InputFile::Open(const std::string& path, std::string* problem) {
  if (path.empty()) {
    *problem = N_("no file name given");
    return false;
  }
  std::wstring wide;
  if (!Utf8ToUtf16(path, &wide)) {
    *problem = N_("the file name is not valid UTF-8");
    return false;
  }
  // Others may read the file meanwhile, and a save may replace it (a picture
  // is saved over itself while it is still open here); a change by anyone
  // shows in the identity, which saving checks.
  UniqueHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    // A folder cannot be opened as a file at all: say what it is.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    *problem = folder ? N_("is a folder") : Win32ErrorText(error);
    return false;
  }
  // Consoles, pipes and devices ("CON", "NUL", "\\.\COM1") are no files.
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *problem = N_("not a regular file");
    return false;
  }
  file_ = std::move(file);
  identity_.device = info.dwVolumeSerialNumber;
  identity_.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  identity_.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  // 100-nanosecond ticks since 1601.
  const uint64_t ticks = (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
  identity_.modifiedSeconds = static_cast<int64_t>(ticks / 10000000);
  identity_.modifiedNanoseconds = static_cast<long>(ticks % 10000000) * 100;
  return true;
}

std::size_t InputFile::ReadFromFile(uint64_t offset, void* out, std::size_t n) {
  // One ReadFile takes at most 4 GiB - 1; a shorter read is fine for callers.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 0x40000000));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!::ReadFile(file_.get(), out, want, &got, &at)) return 0;
  return got;
}

}  // namespace lumenkeep
