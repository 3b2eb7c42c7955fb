// The engine's working image: 8-bit samples stored planar, all of channel 0
// row by row from the top, then all of channel 1, and so on. Sample (x, y, c)
// is at x + width * (y + height * c). Decoders fill it, writers read it.
#pragma once

#include <cstdint>

namespace lumenkeep {

struct SamplePlanes {
  uint8_t* samples = nullptr;  // width * height * channels bytes, or none
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;

  uint64_t PlaneSize() const { return uint64_t{width} * height; }
  uint8_t* Plane(int channel) const { return samples + PlaneSize() * static_cast<uint64_t>(channel); }
  uint8_t* Row(int channel, uint32_t y) const { return Plane(channel) + uint64_t{width} * y; }
};

}  // namespace lumenkeep
