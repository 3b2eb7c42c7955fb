// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How hidden bytes sit in an image's samples: the capacity formula, the fit
// test, and reading and writing hidden bytes one bit per sample. Pure
// arithmetic over a flat array of 8-bit samples; no files, no cipher.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumenkeep {

constexpr uint8_t kMarker[2] = {0xDE, 0xAD};
constexpr uint8_t kTerminator[2] = {0xDE, 0xAD};
constexpr uint8_t kPadding = 0xFF;
constexpr int kHeaderBytes = 6;  // marker (2) + little-endian length (4)
constexpr int kBlockBytes = 16;

// The largest message, in bytes, that `sampleCount` samples can carry: -2 when
// none fits (fewer than 176 samples). Images too large for the 32-bit length
// field are capped at 2^31 - 2, which still lies within the image.
int32_t CapacityForSamples(uint64_t sampleCount);

// Whether a message of `length` bytes fits a capacity (a negative capacity
// refuses every length, including 0).
inline bool MessageFits(uint64_t length, int32_t capacity) {
  return capacity >= 0 && length <= static_cast<uint64_t>(capacity);
}

// Plaintext size for a message of `length` bytes: length + 2 rounded up to a
// multiple of 16.
inline uint64_t PaddedPlaintextSize(uint64_t length) { return (length + 2 + 15) / 16 * 16; }

// A view of an image's samples in the engine's flat order. Reads past the end
// reach the last sample, as the format has it for images of fewer than 48
// samples; `count` must not be 0.
class SampleView {
 public:
  SampleView(uint8_t* samples, uint64_t count) : samples_(samples), count_(count) {}

  uint8_t ReadHiddenByte(uint64_t position) const;
  // Only call for positions whose samples lie inside the image.
  void WriteHiddenByte(uint64_t position, uint8_t value);

 private:
  uint8_t Sample(uint64_t index) const { return samples_[index < count_ ? index : count_ - 1]; }

  uint8_t* samples_;
  uint64_t count_;
};

}  // namespace lumenkeep
