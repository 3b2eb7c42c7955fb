// Writing a file so that it is never seen half-written: the new contents go
// to a temporary file in the same folder, are flushed to disk, and then
// renamed over the target in one step.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace lumenkeep {

// Replaces the file at `path` (or creates it) with what `write` puts into the
// stream it is given; `write` returns false when it failed.
//
// - An existing target must be a regular file that the user may write;
//   otherwise nothing is written at all.
// - A symbolic link is followed: the file it points to is replaced and the
//   link stays a link.
// - The replacement keeps the permission bits (and, where allowed, the owner)
//   of the file it replaces; a new file gets the usual 0666 less the umask.
// - On any failure the target is left as it was and the temporary file is
//   removed. Returns true only when the new contents are on disk in place.
bool ReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write);

// Whether `name` (a file name without folder) is one of the temporary files
// that ReplaceFile creates; a process killed mid-write can leave one behind.
bool IsReplaceTemporaryName(const std::string& name);

}  // namespace lumenkeep
