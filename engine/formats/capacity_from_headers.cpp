#include "engine/formats/capacity_from_headers.h"

#include "engine/formats/carrier_layout.h"
#include "engine/formats/sealed_layout.h"
#include "engine/image/carrier_image.h"

namespace lumenkeep {

std::optional<int32_t> CapacityFromHeaders(const std::string& path, CarrierFormat format) {
  // The same header reader the engine's Capacity() and every load start from.
  CarrierImage image;
  if (!image.ReadHeaders(path)) return std::nullopt;
  const uint64_t samples = image.SampleCount();
  return format == CarrierFormat::Sealed ? SealedCapacityForSamples(samples) : CapacityForSamples(samples);
}

}  // namespace lumenkeep
