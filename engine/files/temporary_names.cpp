// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/temporary_names.h"

#include <cstdint>
#include <cstdio>

#include "engine/files/testing/temporary_files_for_tests.h"

namespace lumenkeep {
namespace {

// Builds and recognises the names of a save's temporary files, as lead, shortened file name, tail,
// marker and random part. Beside and Elsewhere fix the first three; Make and Matches both go
// through Prefix, so a later save given the same file and name limit finds the leftovers of an
// earlier one.
constexpr char kPartialMarker[] = ".lumenkeep-tmp-";
constexpr char kCompleteMarker[] = ".lumenkeep-new-";
static_assert(sizeof kPartialMarker == sizeof kCompleteMarker, "both kinds must fit the same room");
constexpr std::size_t kMarkerLength = sizeof kPartialMarker - 1;

#ifdef _WIN32
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

const char* MarkerOf(TemporaryKind kind) {
  return kind == TemporaryKind::Partial ? kPartialMarker : kCompleteMarker;
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 character,
// so that a shortened name still shows in file managers.
std::string FitUtf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[cut] is the first byte dropped; while it is a continuation byte, the cut falls inside a
  // character and moves back. "aé" (3 bytes) with limit 2 starts at the second byte of "é" and
  // ends as "a".
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string HashHex(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Sixteen zero-padded digits and the terminator, so the tail has the same length for every path.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

bool IsRandomCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

TemporaryNames TemporaryNames::Beside(const std::string& fileName, std::size_t nameMax) {
  TemporaryNames names;
  names.lead_ = ".";
  // Bytes the file name cannot use: 1 for the dot, 15 for the marker, then the random part. If
  // nameMax leaves no room beyond them, the base becomes empty, as the unsigned subtraction below
  // would otherwise wrap round.
  const std::size_t fixed = names.lead_.size() + kMarkerLength + kRandomLength;
  names.base_ = FitUtf8(fileName, nameMax > fixed ? nameMax - fixed : 0);
  return names;
}

TemporaryNames TemporaryNames::Elsewhere(const std::string& filePath, std::size_t nameMax) {
  TemporaryNames names;
  // The whole path is hashed, so files of the same name from different folders stay apart in one
  // shared folder.
  names.tail_ = "." + HashHex(filePath);
  const std::size_t slash = filePath.find_last_of(kSeparators);
  const std::string fileName = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
  const std::size_t fixed = names.tail_.size() + kMarkerLength + kRandomLength;
  names.base_ = FitUtf8(fileName, nameMax > fixed ? nameMax - fixed : 0);
  return names;
}

std::string TemporaryNames::Prefix(TemporaryKind kind) const { return lead_ + base_ + tail_ + MarkerOf(kind); }

std::string TemporaryNames::Make(TemporaryKind kind, const std::string& random) const {
  return Prefix(kind) + random;
}

bool TemporaryNames::Matches(const std::string& name, TemporaryKind kind) const {
  const std::string prefix = Prefix(kind);
  // The exact length is required, so a longer name that merely starts with the prefix is not taken
  // for a leftover.
  if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!IsRandomCharacter(name[i])) return false;
  }
  return true;
}

bool test_seams::IsSaveTemporaryName(const std::string& name) {
  for (const char* marker : {kPartialMarker, kCompleteMarker}) {
    // The last marker counts, since the file's own name may contain one too.
    const std::size_t at = name.rfind(marker);
    if (at != std::string::npos && name.size() == at + kMarkerLength + TemporaryNames::kRandomLength) return true;
  }
  return false;
}

}  // namespace lumenkeep
