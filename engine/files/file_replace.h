// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Saving a file so that it is never seen half-written and stays the file it
// was: same owner, group, permission bits, extended attributes and ACLs, same
// hard links.
//
// The new contents are always written to a temporary file first, while the
// old file is untouched (a writer may read the old file as it writes). Then,
// normally, the temporary file gets the old file's identity and is renamed
// over it in one step. When that would change what the file is (it has other
// hard links, its owner or attributes cannot be given to a new file) or the
// folder takes no new file but the file itself may be written, the complete
// new contents are instead copied over the old file in place; until that copy
// is done they stay on disk as ".NAME.lumenkeep-new-XXXXXX" beside the file,
// or as "NAME.HASH.lumenkeep-new-XXXXXX" in the user's cache folder, so that
// a crash leaves either the old file or the whole new one.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace lumenkeep {

// Why a save failed, as far as it is known.
struct SaveFailure {
  // In words the user can act on ("no such folder", "is a folder",
  // "read-only", "the disk is full"); empty when the system said nothing more
  // telling.
  std::string problem;
  // Set when the failure came while the new contents were copied over the
  // file in place: the file may then be partly new, and this is the path of
  // the kept ".lumenkeep-new-" file holding the complete new contents.
  std::string keptCopy;

  // `problem`, followed by where the complete new contents are when they were
  // kept (base/kept_copy_text.h).
  std::string Text() const;
};

// Replaces the file at `path` (or creates it) with what `write` puts into the
// stream it is given; `write` returns false when it failed (with errno set, if
// the system said why).
//
// - An existing target must be a regular file that the user may write;
//   otherwise nothing is written at all.
// - A symbolic link is followed: the file it points to is replaced and the
//   link stays a link.
// - A new file gets the permission bits `newFileMode` less the umask (or the
//   folder's default ACL), as any new file would. On Windows only whether
//   the bits leave out group and others counts: such a file is created with
//   an access list for the user alone; any other gets the folder's.
// - Leftovers of earlier saves of the same file that were killed are removed
//   first (see RemoveStaleTemporaries).
// - Returns true only when the new contents are on disk in place, the
//   folder's entry included. On failure the target is as it was, except when
//   the folder could not be synced after the rename (the new file may then be
//   in place but not yet safe), or when an in-place copy failed half-way (the
//   complete new contents then stay in the kept ".lumenkeep-new-" file).
//   `failure`, when given, then says why and names a kept file.
[[nodiscard]]
bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 unsigned newFileMode = 0666, SaveFailure* failure = nullptr);

}  // namespace lumenkeep
