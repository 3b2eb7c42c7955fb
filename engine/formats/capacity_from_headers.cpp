#include "engine/formats/capacity_from_headers.h"

#include "engine/image/bmp_layout.h"
#include "engine/formats/carrier_layout.h"
#include "engine/files/file_io.h"
#include "engine/image/image_format.h"
#include "engine/image/png_chunks.h"
#include "engine/formats/sealed_layout.h"

namespace lumenkeep {
namespace {

// Samples of the working image the headers of `file` promise, or 0.
uint64_t SamplesFromHeaders(InputFile& file) {
  uint8_t head[8];
  if (!file.ReadAt(0, head, sizeof head)) return 0;
  const std::optional<ImageFormat> format = FormatFromSignature(head, sizeof head);
  if (format == ImageFormat::Bmp) {
    BmpLayout layout;
    if (ReadBmpLayout(file, &layout) != nullptr) return 0;
    return uint64_t{layout.width} * layout.height * 3;
  }
  if (format == ImageFormat::Png) {
    PngHeader header;
    std::vector<PngChunk> chunks;
    if (ReadPngChunks(file, &header, &chunks) != nullptr) return 0;
    bool transparency = false;
    for (const PngChunk& chunk : chunks) transparency = transparency || chunk.type == PngChunkType("tRNS");
    return uint64_t{header.width} * header.height * static_cast<uint64_t>(PngLoadedChannels(header, transparency));
  }
  return 0;
}

}  // namespace

std::optional<int32_t> CapacityFromHeaders(const std::string& path, CarrierFormat format) {
  InputFile file;
  std::string problem;
  if (!file.Open(path, &problem)) return std::nullopt;
  const uint64_t samples = SamplesFromHeaders(file);
  if (samples == 0) return std::nullopt;
  return format == CarrierFormat::Sealed ? SealedCapacityForSamples(samples) : CapacityForSamples(samples);
}

}  // namespace lumenkeep
