// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What makes a file the user's beyond its bytes: owner, group, permission
// bits and extended attributes (where ACLs, security labels and the user's
// own notes live). A file that takes another's place must carry all of it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace lumenkeep {

// Gives the open file `copy` the owner, group, permission bits and extended
// attributes of the file at `originalPath` (described by `original`), and
// drops the attributes `copy` has that the original lacks (an ACL inherited
// from the folder, say). A file capability (security.capability) is never
// carried over: like setuid, it grants privileges, and writing to a file
// clears it anyway.
//
// False when any of it could not be given exactly; `copy` may then be partly
// changed.
[[nodiscard]]
bool CopyFileIdentity(const std::string& originalPath, const struct stat& original, int copy);

}  // namespace lumenkeep
