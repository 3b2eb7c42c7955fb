// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading image files and writing new ones in large blocks. Decoders and
// writers ask for a few bytes at a time (a chunk header, a pixel row); going
// through these buffers turns that into a few large system calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/files/native_file.h"

namespace lumenkeep {

// Enough to tell whether the file behind a path is still the one that was
// loaded: same file, same size, not modified since. On Windows the device is
// the volume's serial number and the inode the file's index on it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;

  bool operator==(const FileIdentity& other) const;
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// A regular file open for reading. FIFOs, devices and folders are refused,
// so that loading can neither block nor read without end.
class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False when the file cannot be opened or is no regular file; `problem`
  // then says why in words for the user ("no such file", "is a folder").
  [[nodiscard]]
  bool Open(const std::string& path, std::string* problem);

  uint64_t Size() const { return identity_.size; }
  const FileIdentity& Identity() const { return identity_; }

  // Reads exactly `n` bytes at `offset`, leaving the sequential position
  // alone. False when the file ends first or cannot be read.
  [[nodiscard]]
  bool ReadAt(uint64_t offset, void* out, std::size_t n);

  // Sequential reading through the buffer, from the position set by Seek.
  [[nodiscard]]
  bool Seek(uint64_t offset);
  [[nodiscard]]
  bool Read(void* out, std::size_t n);
  // Reads up to `n` bytes; returns how many (0 at the end or on error).
  [[nodiscard]]
  std::size_t ReadSome(void* out, std::size_t n);

 private:
  [[nodiscard]]
  bool Fill();
  // Reads up to `n` bytes at `offset` from the file itself; returns how many
  // (0 at the end or on error). One system call, or a few if interrupted.
  std::size_t ReadFromFile(uint64_t offset, void* out, std::size_t n);

  UniqueNativeFile file_;
  FileIdentity identity_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::size_t bufferSize_ = 0;
  std::size_t buffered_ = 0;   // bytes in buffer_
  std::size_t consumed_ = 0;   // of those, already handed out
  uint64_t position_ = 0;      // file offset of the next byte handed out
};

// Collects output in a large buffer and hands it to a stdio stream in big
// writes. Remembers the first failure; Finish() flushes and reports it.
class OutputBuffer {
 public:
  explicit OutputBuffer(std::FILE* file);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Write(const void* data, std::size_t n);
  // Copies `n` bytes from `source`'s sequential position.
  void CopyFrom(InputFile& source, uint64_t n);
  bool Failed() const { return failed_; }
  // Writes what is buffered; false when any write failed.
  [[nodiscard]]
  bool Finish();

 private:
  void Flush();
  void MakeRoom();

  std::FILE* file_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace lumenkeep
