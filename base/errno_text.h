// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Why something failed on a file, in words the user can act on.
#pragma once

#include <cerrno>
#include <string>

namespace lumenkeep {

// The words for an errno value ("no such file", "permission denied", "is a
// folder", ...); `otherwise` for values the user could do nothing about.
inline std::string ErrnoText(int error, const char* otherwise = "cannot open file") {
  switch (error) {
    case ENOENT: case ENOTDIR: return "no such file";
    case EACCES: case EPERM: return "permission denied";
    case EISDIR: return "is a folder";
    case ENAMETOOLONG: return "file name is too long";
    case ELOOP: return "too many symbolic links";
    case EROFS: return "read-only file system";
    case ENOSPC: return "the disk is full";
#ifdef EDQUOT  // Windows' C runtime has no quotas
    case EDQUOT: return "the disk quota is used up";
#endif
    case EFBIG: return "file too large";
    case EIO: return "input/output error";
    case ENOMEM: return "not enough memory";
    default: return otherwise;
  }
}

}  // namespace lumenkeep
