#include "engine/image/carrier_image.h"

#include <algorithm>
#include <new>

#include "engine/image/bmp_codec.h"
#include "engine/image/png_reader.h"
#include "engine/image/png_writer.h"

namespace lumenkeep {

CarrierImage::CarrierImage() = default;
CarrierImage::~CarrierImage() = default;

bool CarrierImage::Load(const std::string& path) { return Read(path, UINT64_MAX); }

bool CarrierImage::ReadHeaders(const std::string& path) { return Read(path, 0); }

bool CarrierImage::LoadLeading(const std::string& path, uint64_t count) { return Read(path, count); }

bool CarrierImage::Read(const std::string& path, uint64_t keep) {
  storage_.reset();
  planes_ = SamplePlanes{};
  loadProblem_.clear();
  path_ = path;

  InputFile file;
  if (!file.Open(path, &loadProblem_)) return false;
  identity_ = file.Identity();
  ImageHeader header;
  if (const char* problem = ReadImageHeader(file, &header)) {
    loadProblem_ = problem;
    return false;
  }
  format_ = header.format;
  bmpLayout_ = header.bmp;
  bool read = false;
  try {
    if (!Allocate(header, keep)) {
      read = false;
    } else if (keep == 0) {
      read = true;
    } else if (format_ == ImageFormat::Bmp) {
      // Every byte pattern of the rows is some colour, so a header that
      // checks out against the file's size is all a BMP needs to be read.
      read = DecodeBmp(file, bmpLayout_, planes_);
      if (!read) loadProblem_ = "file is truncated";
    } else {
      read = DecodePng(file, header);
    }
  } catch (const std::bad_alloc&) {
    // A row buffer of a very wide picture, say.
    loadProblem_ = "not enough memory";
  }
  if (!read) {
    storage_.reset();
    planes_.samples = nullptr;
    planes_.kept = 0;
  }
  return read;
}

bool CarrierImage::Allocate(const ImageHeader& header, uint64_t keep) {
  planes_.width = header.width;
  planes_.height = header.height;
  planes_.channels = header.channels;
  planes_.kept = std::min(keep, planes_.Count());
  if (planes_.kept == 0) return true;
  // Left uninitialised: the decoder writes every kept sample.
  storage_.reset(new (std::nothrow) uint8_t[planes_.kept]);
  if (!storage_) {
    loadProblem_ = "not enough memory";
    return false;
  }
  planes_.samples = storage_.get();
  return true;
}

bool CarrierImage::DecodePng(InputFile& file, const ImageHeader& header) {
  PngReader reader(file);
  if (!reader.Start(/*expand=*/true)) {
    loadProblem_ = reader.Problem();
    return false;
  }
  // What libpng decodes must be what the headers promised, or the capacity
  // would be that of another picture.
  if (reader.Channels() != header.channels || reader.Header().width != header.width ||
      reader.Header().height != header.height) {
    loadProblem_ = "PNG file is damaged";
    return false;
  }
  // A whole image is checked through to the file's end; a part stops after
  // its last row.
  if (!reader.ReadImage(planes_, /*wholeFile=*/planes_.Complete())) {
    loadProblem_ = reader.Problem();
    return false;
  }
  return true;
}

uint64_t CarrierImage::SamplesKeptAs(ImageFormat format) const {
  if (format == ImageFormat::Png || Channels() <= 3) return SampleCount();
  return 3 * PlaneSize();
}

bool CarrierImage::WriteTo(std::FILE* file, ImageFormat format) const {
  if (!planes_.Complete() || planes_.samples == nullptr) return false;
  try {
    OutputBuffer out(file);
    bool written;
    if (format != format_) {
      written = format == ImageFormat::Bmp ? WritePlainBmp(planes_, out) : WritePlainPng(planes_, out);
    } else {
      InputFile source;
      std::string problem;
      if (!source.Open(path_, &problem) || source.Identity() != identity_) return false;
      written = format == ImageFormat::Bmp ? WriteBmpLike(source, bmpLayout_, planes_, out)
                                           : WritePngLike(source, planes_, out);
    }
    return out.Finish() && written;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CarrierImage::SourceUnchanged() const {
  InputFile source;
  std::string problem;
  return source.Open(path_, &problem) && source.Identity() == identity_;
}

}  // namespace lumenkeep
