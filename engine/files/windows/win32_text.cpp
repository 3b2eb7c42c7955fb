// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/windows/win32_text.h"
#include "base/translatable.h"

#include <windows.h>

#include <climits>

namespace lumenkeep {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

}  // namespace

// Works in two passes, the first only measuring. Empty text is answered early because
// MultiByteToWideChar fails on a zero length.
bool Utf8ToUtf16(const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  if (text.size() > INT_MAX) return false;
  const int size = static_cast<int>(text.size());
  // Malformed UTF-8 fails here instead of turning into U+FFFD, which could name a different file.
  // With an explicit size no terminator is counted: the two bytes of "é" give length 1.
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide->resize(static_cast<std::size_t>(length));
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &(*wide)[0], length) == length;
}

std::string Utf16ToUtf8(const std::wstring& wide) {
  // A UTF-16 unit takes at most three UTF-8 bytes, so this limit keeps the length within an int.
  // Empty input and failure both give an empty string.
  if (wide.empty() || wide.size() > INT_MAX / 4) return std::string();
  const int size = static_cast<int>(wide.size());
  // Without flags, an unpaired surrogate, which NTFS allows in names, becomes U+FFFD, so such a
  // name does not convert back to itself.
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, &text[0], length, nullptr, nullptr);
  return text;
}

// For saves, SaveProblem handles missing paths and sharing errors before calling this, with its
// own wording for a missing folder.
std::string Win32ErrorText(unsigned long error, const char* otherwise) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_BAD_NETPATH: return N_("no such file");
    case ERROR_ACCESS_DENIED: case ERROR_PRIVILEGE_NOT_HELD: return N_("permission denied");
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_USER_MAPPED_FILE:
      return N_("is open in another program");
    case ERROR_DIRECTORY: return N_("is a folder");
    case ERROR_FILENAME_EXCED_RANGE: case ERROR_BUFFER_OVERFLOW: return N_("file name is too long");
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: return N_("not a valid file name");
    case ERROR_WRITE_PROTECT: return N_("read-only file system");
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return N_("the disk is full");
    case kDiskQuotaExceeded: return N_("the disk quota is used up");
    case ERROR_FILE_TOO_LARGE: return N_("file too large");
    case ERROR_CRC: case ERROR_READ_FAULT: case ERROR_WRITE_FAULT: case ERROR_IO_DEVICE: return N_("input/output error");
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return N_("not enough memory");
    // Must not be null, since a std::string is built from it.
    default: return otherwise;
  }
}

}  // namespace lumenkeep
