// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/file_identity.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace lumenkeep {
namespace {

constexpr char kFileCapability[] = "security.capability";

// Splits a list of NUL-terminated names as listxattr returns it.
std::vector<std::string> SplitNames(const std::vector<char>& list) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t length = ::strnlen(&list[at], list.size() - at);
    if (length > 0) names.emplace_back(&list[at], length);
    at += length + 1;
  }
  return names;
}

// Calls `query(buffer, size)` with a buffer large enough for its answer; the
// answer may grow between the call that asks for the size and the next.
template <typename Query>
bool QueryGrowing(Query query, std::vector<char>* out) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t needed = query(nullptr, 0);
    if (needed < 0) return false;
    out->resize(static_cast<std::size_t>(needed));
    if (needed == 0) return true;
    const ssize_t got = query(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

bool XattrsUnsupported() { return errno == ENOTSUP; }

bool ListNamesOfPath(const std::string& path, std::vector<std::string>* names) {
  std::vector<char> list;
  if (!QueryGrowing([&](char* b, std::size_t n) { return ::llistxattr(path.c_str(), b, n); }, &list)) {
    if (!XattrsUnsupported()) return false;
    list.clear();
  }
  *names = SplitNames(list);
  return true;
}

bool ListNamesOfFile(int fd, std::vector<std::string>* names) {
  std::vector<char> list;
  if (!QueryGrowing([&](char* b, std::size_t n) { return ::flistxattr(fd, b, n); }, &list)) {
    if (!XattrsUnsupported()) return false;
    list.clear();
  }
  *names = SplitNames(list);
  return true;
}

bool CopyAttributes(const std::string& originalPath, int copy) {
  std::vector<std::string> wanted, present;
  if (!ListNamesOfPath(originalPath, &wanted) || !ListNamesOfFile(copy, &present)) return false;
  wanted.erase(std::remove(wanted.begin(), wanted.end(), kFileCapability), wanted.end());
  for (const std::string& name : present) {
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    if (::fremovexattr(copy, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  for (const std::string& name : wanted) {
    std::vector<char> value;
    const auto get = [&](char* b, std::size_t n) { return ::lgetxattr(originalPath.c_str(), name.c_str(), b, n); };
    if (!QueryGrowing(get, &value)) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    if (::fsetxattr(copy, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace

bool CopyFileIdentity(const std::string& originalPath, const struct stat& original, int copy) {
  struct stat now;
  if (::fstat(copy, &now) != 0) return false;
  if ((now.st_uid != original.st_uid || now.st_gid != original.st_gid) &&
      ::fchown(copy, original.st_uid, original.st_gid) != 0) {
    return false;
  }
  if (!CopyAttributes(originalPath, copy)) return false;
  // After the ACL: setting the mode also sets the ACL's mask, which in the
  // original equals its group bits.
  const mode_t mode = original.st_mode & 07777;
  if (::fchmod(copy, mode) != 0) return false;
  // The system may refuse a bit silently (setgid for a group the user is not in).
  if (::fstat(copy, &now) != 0) return false;
  return now.st_uid == original.st_uid && now.st_gid == original.st_gid && (now.st_mode & 07777) == mode;
}

}  // namespace lumenkeep
