// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The engine's working image: 8-bit samples stored planar, all of channel 0
// row by row from the top, then all of channel 1, and so on. Sample (x, y, c)
// is at x + width * (y + height * c). Decoders fill it, writers read it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lumenkeep {

struct SamplePlanes {
  uint8_t* samples = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;
  // How many leading samples are held: all of them, or only as many as a
  // reader needs (the hidden stream lies at the start), or none.
  uint64_t kept = 0;

  uint64_t PlaneSize() const { return uint64_t{width} * height; }
  uint64_t Count() const { return PlaneSize() * static_cast<uint64_t>(channels); }
  bool Complete() const { return kept == Count(); }
  // Offset of the first sample of row y in channel c.
  uint64_t RowStart(int channel, uint32_t y) const {
    return PlaneSize() * static_cast<uint64_t>(channel) + uint64_t{width} * y;
  }
  uint8_t* Row(int channel, uint32_t y) const { return samples + RowStart(channel, y); }
  // Whether row y holds any kept sample (in channel 0, where it starts earliest).
  bool RowKept(uint32_t y) const { return uint64_t{width} * y < kept; }

  // Stores one row of one channel, as far as the kept samples reach.
  void KeepRow(int channel, uint32_t y, const uint8_t* row) const {
    const uint64_t start = RowStart(channel, y);
    if (start >= kept) return;
    std::memcpy(samples + start, row, static_cast<std::size_t>(std::min<uint64_t>(width, kept - start)));
  }
};

}  // namespace lumenkeep
