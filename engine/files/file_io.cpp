// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/files/file_io.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace lumenkeep {
namespace {

// Large enough that a photo is read or written in a few dozen system calls,
// small beside the picture itself.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

InputFile::InputFile() = default;

InputFile::~InputFile() = default;

bool InputFile::ReadAt(uint64_t offset, void* out, std::size_t n) {
  if (offset > identity_.size || n > identity_.size - offset) return false;
  auto* bytes = static_cast<uint8_t*>(out);
  while (n > 0) {
    const std::size_t got = ReadFromFile(offset, bytes, n);
    if (got == 0) return false;
    bytes += got;
    offset += got;
    n -= got;
  }
  return true;
}

bool InputFile::Seek(uint64_t offset) {
  if (offset > identity_.size) return false;
  // A seek inside what is buffered keeps the buffer.
  const uint64_t bufferStart = position_ - consumed_;
  if (offset >= bufferStart && offset <= bufferStart + buffered_) {
    consumed_ = static_cast<std::size_t>(offset - bufferStart);
  } else {
    buffered_ = consumed_ = 0;
  }
  position_ = offset;
  return true;
}

bool InputFile::Fill() {
  // A small file gets a buffer of its own size.
  if (!buffer_) {
    bufferSize_ = static_cast<std::size_t>(std::min<uint64_t>(kBufferSize, std::max<uint64_t>(identity_.size, 1)));
    // Never throws: this runs inside libpng's callbacks.
    buffer_.reset(new (std::nothrow) uint8_t[bufferSize_]);
    if (!buffer_) return false;
  }
  buffered_ = consumed_ = 0;
  buffered_ = ReadFromFile(position_, buffer_.get(), bufferSize_);
  return buffered_ > 0;
}

std::size_t InputFile::ReadSome(void* out, std::size_t n) {
  auto* bytes = static_cast<uint8_t*>(out);
  std::size_t done = 0;
  while (done < n) {
    if (consumed_ == buffered_) {
      // Large reads go straight to the caller's memory.
      if (n - done >= kBufferSize) {
        const std::size_t got = ReadFromFile(position_, bytes + done, n - done);
        if (got == 0) break;
        done += got;
        position_ += got;
        buffered_ = consumed_ = 0;
        continue;
      }
      if (!Fill()) break;
    }
    const std::size_t take = std::min(n - done, buffered_ - consumed_);
    std::memcpy(bytes + done, buffer_.get() + consumed_, take);
    consumed_ += take;
    done += take;
    position_ += take;
  }
  return done;
}

bool InputFile::Read(void* out, std::size_t n) { return ReadSome(out, n) == n; }

OutputBuffer::OutputBuffer(std::FILE* file) : file_(file) {}

void OutputBuffer::Flush() {
  if (used_ > 0 && !failed_ && std::fwrite(buffer_.get(), 1, used_, file_) != used_) failed_ = true;
  used_ = 0;
}

void OutputBuffer::MakeRoom() {
  // Grows from small to the full size, so that a small file costs little.
  if (capacity_ < kBufferSize) {
    const std::size_t larger = capacity_ == 0 ? kBufferSize / 16 : 2 * capacity_;
    // Never throws: this runs inside libpng's callbacks.
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[larger]);
    if (!grown) {
      failed_ = true;
      return;
    }
    if (used_ > 0) std::memcpy(grown.get(), buffer_.get(), used_);
    buffer_ = std::move(grown);
    capacity_ = larger;
  } else {
    Flush();
  }
}

void OutputBuffer::Write(const void* data, std::size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (n > 0 && !failed_) {
    if (used_ == capacity_) MakeRoom();
    if (failed_) return;
    const std::size_t take = std::min(n, capacity_ - used_);
    std::memcpy(buffer_.get() + used_, bytes, take);
    used_ += take;
    bytes += take;
    n -= take;
  }
}

void OutputBuffer::CopyFrom(InputFile& source, uint64_t n) {
  while (n > 0 && !failed_) {
    if (used_ == capacity_) MakeRoom();
    if (failed_) return;
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(n, capacity_ - used_));
    if (!source.Read(buffer_.get() + used_, want)) {
      failed_ = true;
      return;
    }
    used_ += want;
    n -= want;
  }
}

bool OutputBuffer::Finish() {
  Flush();
  if (!failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_ && !std::ferror(file_);
}

}  // namespace lumenkeep
