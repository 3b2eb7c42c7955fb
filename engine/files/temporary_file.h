// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Temporary files of a save: where the new contents of a file are written
// before they take the file's place.
//
// - Unnamed while being written where the file system allows it (O_TMPFILE),
//   so that a process killed at any moment leaves nothing behind; elsewhere a
//   short random name, removed if the program is interrupted.
// - Locked (flock) by the process that writes it, for as long as it is open,
//   so that a later save can tell a leftover of a dead process from a file
//   that another process is still writing.
// - Named after the file they belong to, shortened so that the name never
//   exceeds what the folder allows.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "engine/files/interruption.h"
#include "engine/files/temporary_names.h"
#include "engine/files/unique_fd.h"

namespace lumenkeep {

// The longest file name the open folder takes.
std::size_t NameMaxOf(int folder);

class TemporaryFile {
 public:
  TemporaryFile() = default;
  // Removes the file's name, unless it was kept or has become the saved file.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Opens a new, empty, locked temporary file with permission bits `mode`
  // (less the umask) in the open folder `folder`, whose path is `folderPath`.
  // False with errno set when the folder takes no new file.
  [[nodiscard]]
  bool Create(int folder, const std::string& folderPath, const TemporaryNames& names, mode_t mode);

  int fd() const { return fd_.get(); }
  int folder() const { return folder_; }
  bool named() const { return !name_.empty(); }
  // Full path of the named file; empty while it has no name.
  std::string path() const;

  // Gives the file a fresh name of `kind` (renaming it if it had one). With
  // `removeOnInterruption`, an interrupted program removes it.
  [[nodiscard]]
  bool Name(TemporaryKind kind, bool removeOnInterruption);
  // Links the unnamed file as `name` in its folder; fails (EEXIST) when that
  // name is taken. On success the file is no longer a temporary.
  [[nodiscard]]
  bool LinkAs(const std::string& name);
  // Renames the named file over `name` in its folder. On success the file is
  // no longer a temporary.
  [[nodiscard]]
  bool RenameOver(const std::string& name);
  // Leaves the named file on disk whatever happens next.
  void Keep();
  // Removes the file's name now.
  void Remove();

 private:
  [[nodiscard]]
  bool CreateUnnamed(mode_t mode);
  [[nodiscard]]
  bool CreateNamed(mode_t mode);
  void Disown();

  UniqueFd fd_;
  int folder_ = -1;  // not owned
  std::string folderPath_;
  TemporaryNames names_;
  std::string name_;
  bool kept_ = false;
  RemoveOnInterruption removal_;
};

// Removes what earlier saves of the file at `filePath` left in `folder` when
// they were killed: partial files that no running process holds, and complete
// copies that no process holds and whose contents the file already has. A
// complete copy that differs from the file is kept: it may be the only whole
// version of a picture whose overwrite was cut short.
void RemoveStaleTemporaries(int folder, const TemporaryNames& names, const std::string& filePath);

}  // namespace lumenkeep
