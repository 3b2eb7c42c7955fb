// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Why something failed on a file, in words the user can act on.
#pragma once

#include <cerrno>
#include <string>

#include "base/translatable.h"

namespace lumenkeep {

// The words for an errno value ("no such file", "permission denied", "is a
// folder", ...); `otherwise` for values the user could do nothing about.
inline std::string ErrnoText(int error, const char* otherwise = N_("cannot open file")) {
  switch (error) {
    case ENOENT: case ENOTDIR: return N_("no such file");
    case EACCES: case EPERM: return N_("permission denied");
    case EISDIR: return N_("is a folder");
    case ENAMETOOLONG: return N_("file name is too long");
    case ELOOP: return N_("too many symbolic links");
    case EROFS: return N_("read-only file system");
    case ENOSPC: return N_("the disk is full");
#ifdef EDQUOT  // Windows' C runtime has no quotas
    case EDQUOT: return N_("the disk quota is used up");
#endif
    case EFBIG: return N_("file too large");
    case EIO: return N_("input/output error");
    case ENOMEM: return N_("not enough memory");
    default: return otherwise;
  }
}

}  // namespace lumenkeep
