// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The tests' files on Windows: UTF-8 paths turned into UTF-16 here, with the
// system's converter rather than the engine's, so that a fault in the
// engine's conversion cannot hide itself.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "tests/support/image_fixtures.h"

namespace lumenkeep::test {
namespace {

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // Tests make files read-only, hidden or system; none of that may keep them.
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!::RemoveDirectoryW(folder.c_str())) std::fprintf(stderr, "could not remove a test folder\n");
}

}  // namespace

std::wstring WidePath(const std::string& path) {
  if (path.empty()) return std::wstring();
  const int size = static_cast<int>(path.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (length <= 0) throw std::runtime_error("not UTF-8: " + path);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, &wide[0], length);
  return wide;
}

std::string Utf8Name(const std::wstring& name) {
  if (name.empty()) return std::string();
  const int size = static_cast<int>(name.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) ::WideCharToMultiByte(CP_UTF8, 0, name.data(), size, &text[0], length, nullptr, nullptr);
  return text;
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::string narrowMode = mode;
  return ::_wfopen(WidePath(path).c_str(), std::wstring(narrowMode.begin(), narrowMode.end()).c_str());
}

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[64];
    std::swprintf(name, 64, L"lumenkeep-test-%08lx%04x", (static_cast<unsigned long>(::GetTickCount()) ^
                  (static_cast<unsigned long>(::GetCurrentProcessId()) << 12)), static_cast<unsigned>(attempt));
    const std::wstring folder = std::wstring(base, length) + name;
    if (::CreateDirectoryW(folder.c_str(), nullptr)) {
      path_ = Utf8Name(folder);
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() { RemoveTree(WidePath(path_)); }

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW((WidePath(path_) + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(Utf8Name(name));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lumenkeep::test
