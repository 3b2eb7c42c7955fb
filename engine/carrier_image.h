// A carrier image in memory: its samples in the engine's flat planar order,
// loaded from and written to BMP or PNG files. The only place that knows the
// image library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/image_format.h"

namespace lumenkeep {

class CarrierImage {
 public:
  CarrierImage();
  ~CarrierImage();
  CarrierImage(const CarrierImage&) = delete;
  CarrierImage& operator=(const CarrierImage&) = delete;

  // Loads a BMP or PNG file. Only the library's own BMP reader and its libpng
  // reader are used; nothing else runs, whatever the name says. False when
  // the file is missing, not a regular file, of another format, or damaged;
  // LoadProblem() then says which, in words for the user.
  bool Load(const std::string& path);
  const std::string& LoadProblem() const { return loadProblem_; }

  uint8_t* Samples();
  uint64_t SampleCount() const;
  // Samples per channel (width x height x depth).
  uint64_t PlaneSize() const;
  int Channels() const;
  // The format the image was loaded from.
  ImageFormat Format() const;
  // How many leading samples survive writing in `format` and reloading: all
  // for PNG; for BMP the first three channels (a fourth, alpha, is dropped).
  uint64_t SamplesKeptAs(ImageFormat format) const;

  // Writes the image as a 24-bit BMP or an 8-bit PNG whose colour type
  // follows the channel count. False when writing failed.
  bool WriteTo(std::FILE* file, ImageFormat format) const;

 private:
  struct Pixels;
  std::unique_ptr<Pixels> pixels_;
  ImageFormat format_ = ImageFormat::Png;
  std::string loadProblem_;
};

}  // namespace lumenkeep
