// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How the temporary files of a save are named, on every system: after the
// file they belong to, with a marker and a random part, shortened so that the
// name never exceeds what the folder allows.
#pragma once

#include <cstddef>
#include <string>

namespace lumenkeep {

enum class TemporaryKind {
  Partial,       // being written, or written for a rename that never happened
  CompleteCopy,  // the complete new contents, while they are copied over the file
};

// How the temporaries of one file are named in one folder.
class TemporaryNames {
 public:
  // Hidden, beside the file: ".NAME.lumenkeep-tmp-XXXXXX".
  static TemporaryNames Beside(const std::string& fileName, std::size_t nameMax);
  // In a shared folder such as the user's cache: "NAME.HASH.lumenkeep-new-XXXXXX",
  // HASH telling apart files of the same name in different folders.
  static TemporaryNames Elsewhere(const std::string& filePath, std::size_t nameMax);

  // A name of this kind with the given random part (kRandomLength characters).
  std::string Make(TemporaryKind kind, const std::string& random) const;
  // Whether `name` is one of ours of this kind.
  bool Matches(const std::string& name, TemporaryKind kind) const;

  static constexpr std::size_t kRandomLength = 6;

 private:
  std::string Prefix(TemporaryKind kind) const;

  std::string lead_;  // before the file's name
  std::string base_;  // the file's name, shortened to fit
  std::string tail_;  // after it, before the marker
};

}  // namespace lumenkeep
