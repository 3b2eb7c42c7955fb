// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the fuzz targets share: reading their input as a stream of values or
// writing it as a file, nudging samples, and a scratch folder for the files
// they make.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumenkeep::fuzzing {

// Reads the input front to back; past the end it gives zeros.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(size_t n) {
    std::string s;
    while (n-- > 0 && at_ < size_) s += static_cast<char>(data_[at_++]);
    return s;
  }
  std::string Rest() { return Bytes(size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Writes the input as the file a target loads.
inline void WriteInputFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Changes a spread of samples by one, chosen by the input's own bytes, as
// hiding may.
inline void NudgeSamples(uint8_t* samples, uint64_t count, const uint8_t* data, size_t size) {
  uint64_t at = size > 0 ? data[size - 1] : 0;
  for (size_t i = 0; i < size && count > 0; ++i) {
    at = (at * 31 + data[i] + 1) % count;
    samples[at] = static_cast<uint8_t>(samples[at] == 255 ? 254 : samples[at] + 1);
  }
}

// One folder per process under $TMPDIR (or /tmp), made on first use and
// removed with everything in it when the process exits normally.
inline const std::string& ScratchFolder() {
  struct Folder {
    Folder() {
      const char* parent = std::getenv("TMPDIR");
      const bool given = parent != nullptr && *parent != '\0';
      std::string pattern = std::string(given ? parent : "/tmp") + "/lumenkeep-fuzz-XXXXXX";
      if (mkdtemp(&pattern[0]) == nullptr) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace lumenkeep::fuzzing
