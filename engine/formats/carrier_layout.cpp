// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/formats/carrier_layout.h"

namespace lumenkeep {

int32_t CapacityForSamples(uint64_t sampleCount) {
  // Whole hidden bytes, less the marker and the length field.
  const int64_t room = static_cast<int64_t>(sampleCount / 8) - kHeaderBytes;
  // C++ division truncates toward zero, so the remainder keeps room's sign and
  // every image below 176 samples ends at -2.
  const int64_t capacity = room - room % kBlockBytes - 2;
  constexpr int64_t kLargest = (int64_t{1} << 31) - 2;  // 16k - 2, fits the length field
  return static_cast<int32_t>(capacity > kLargest ? kLargest : capacity);
}

uint8_t SampleView::ReadHiddenByte(uint64_t position) const {
  uint8_t value = 0;
  const uint64_t first = 8 * position;
  for (unsigned bit = 0; bit < 8; ++bit) {
    value |= static_cast<uint8_t>((Sample(first + bit) & 1u) << bit);
  }
  return value;
}

void SampleView::WriteHiddenByte(uint64_t position, uint8_t value) {
  uint8_t* sample = samples_ + 8 * position;
  for (unsigned bit = 0; bit < 8; ++bit) {
    sample[bit] = static_cast<uint8_t>((sample[bit] & 0xFEu) | ((value >> bit) & 1u));
  }
}

}  // namespace lumenkeep
