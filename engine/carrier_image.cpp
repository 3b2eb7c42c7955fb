/*
 * Load and Inspect share one path: Read opens the file, picks the format from its first bytes and
 * hands over to ReadBmp or ReadPng, which record the dimensions through Allocate and decode into
 * storage_ when samples are kept. planes_ points into storage_, so the two are reset together.
 * WriteTo relies on the path, identity, format and BMP layout left by that read.
 */
#include "engine/carrier_image.h"

#include <new>

#include "engine/bmp_codec.h"
#include "engine/png_chunks.h"
#include "engine/png_codec.h"

namespace lumenkeep {

CarrierImage::CarrierImage() = default;
CarrierImage::~CarrierImage() = default;

bool CarrierImage::Load(const std::string& path) { return Read(path, /*keepSamples=*/true); }

bool CarrierImage::Inspect(const std::string& path) { return Read(path, /*keepSamples=*/false); }

bool CarrierImage::Read(const std::string& path, bool keepSamples) {
  storage_.reset();
  planes_ = SamplePlanes{};
  loadProblem_.clear();
  path_ = path;

  InputFile file;
  if (!file.Open(path, &loadProblem_)) return false;
  identity_ = file.Identity();
  uint8_t head[8] = {};
  // ReadAt fails when asked for more than the file holds, so a file under 8 bytes is read only to
  // its end.
  const std::size_t headSize = file.Size() < sizeof head ? static_cast<std::size_t>(file.Size()) : sizeof head;
  const std::optional<ImageFormat> format =
      file.ReadAt(0, head, headSize) ? FormatFromSignature(head, headSize) : std::nullopt;
  if (!format) {
    loadProblem_ = "not a BMP or PNG file";
    return false;
  }
  format_ = *format;
  const bool read = format_ == ImageFormat::Bmp ? ReadBmp(file, keepSamples) : ReadPng(file, keepSamples);
  if (!read) {
    // Decoding can fail after Allocate has filled planes_; a partly decoded picture must not stay
    // visible.
    storage_.reset();
    planes_ = SamplePlanes{};
  }
  return read;
}

bool CarrierImage::Allocate(uint32_t width, uint32_t height, int channels, bool keepSamples) {
  planes_.width = width;
  planes_.height = height;
  planes_.channels = channels;
  if (!keepSamples) return true;
  // Left uninitialised: the decoder writes every sample.
  storage_.reset(new (std::nothrow) uint8_t[SampleCount()]);
  if (!storage_) {
    loadProblem_ = "not enough memory";
    return false;
  }
  planes_.samples = storage_.get();
  return true;
}

bool CarrierImage::ReadBmp(InputFile& file, bool keepSamples) {
  if (const char* problem = ReadBmpLayout(file, &bmpLayout_)) {
    loadProblem_ = problem;
    return false;
  }
  // Every byte pattern of the rows is some colour, so a header that checks
  // out against the file's size is all a BMP needs to be read.
  if (!Allocate(bmpLayout_.width, bmpLayout_.height, 3, keepSamples)) return false;
  if (keepSamples && !DecodeBmp(file, bmpLayout_, planes_)) {
    loadProblem_ = "file is truncated";
    return false;
  }
  return true;
}

bool CarrierImage::ReadPng(InputFile& file, bool keepSamples) {
  PngHeader header;
  if (const char* problem = ReadPngChunks(file, &header, nullptr)) {
    loadProblem_ = problem;
    return false;
  }
  PngReader reader(file);
  if (!reader.Start(/*expand=*/keepSamples)) {
    loadProblem_ = reader.Problem();
    return false;
  }
  if (!Allocate(reader.Header().width, reader.Header().height, reader.Channels(), keepSamples)) return false;
  // With a null target the reader still goes through the image, but no samples are stored.
  if (!reader.ReadImage(keepSamples ? &planes_ : nullptr)) {
    loadProblem_ = reader.Problem();
    return false;
  }
  return true;
}

uint64_t CarrierImage::SamplesKeptAs(ImageFormat format) const {
  // Samples lie plane by plane with alpha last, so what a BMP keeps is one leading run: 10 x 10
  // pixels in four channels are 400 samples, of which the first 300 survive.
  if (format == ImageFormat::Png || Channels() <= 3) return SampleCount();
  return 3 * PlaneSize();
}

bool CarrierImage::WriteTo(std::FILE* file, ImageFormat format) const {
  // After Inspect or a failed read there are no samples to write.
  if (planes_.samples == nullptr) return false;
  OutputBuffer out(file);
  bool written;
  if (format != format_) {
    written = format == ImageFormat::Bmp ? WritePlainBmp(planes_, out) : WritePlainPng(planes_, out);
  } else {
    InputFile source;
    std::string problem;
    // Everything but the samples is taken from this file, so one changed since loading would be
    // mixed with samples that do not belong to it.
    if (!source.Open(path_, &problem) || source.Identity() != identity_) return false;
    written = format == ImageFormat::Bmp ? WriteBmpLike(source, bmpLayout_, planes_, out)
                                         : WritePngLike(source, planes_, out);
  }
  return out.Finish() && written;
}

}  // namespace lumenkeep
