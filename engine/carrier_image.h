// A carrier image in memory: its samples in the engine's flat planar order,
// loaded from a BMP or PNG file and written back so that the file keeps
// everything but the samples the engine changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/bmp_layout.h"
#include "engine/file_io.h"
#include "engine/image_format.h"
#include "engine/sample_planes.h"

namespace lumenkeep {

class CarrierImage {
 public:
  CarrierImage();
  ~CarrierImage();
  CarrierImage(const CarrierImage&) = delete;
  CarrierImage& operator=(const CarrierImage&) = delete;

  // Loads a BMP or PNG file, told apart by content whatever the name says.
  // False when the file is missing, not a regular file, of another format,
  // of a kind not read, or damaged; LoadProblem() then says which, in words
  // for the user.
  bool Load(const std::string& path);
  // Reads and checks the whole file as Load does, but keeps only the
  // picture's size and channels: all the capacity needs, without the memory
  // for the samples. Samples() is then null.
  bool Inspect(const std::string& path);
  const std::string& LoadProblem() const { return loadProblem_; }

  uint8_t* Samples() { return planes_.samples; }
  uint64_t SampleCount() const { return planes_.PlaneSize() * static_cast<uint64_t>(planes_.channels); }
  // Samples per channel (width x height).
  uint64_t PlaneSize() const { return planes_.PlaneSize(); }
  int Channels() const { return planes_.channels; }
  // The format the image was loaded from.
  ImageFormat Format() const { return format_; }
  // How many leading samples survive writing in `format` and reloading: all
  // for PNG; for BMP the first three channels (a fourth, alpha, is dropped).
  uint64_t SamplesKeptAs(ImageFormat format) const;

  // Writes the samples, changed or not, as a complete file to `file`.
  // In the format the image came from, everything else comes from the
  // loaded file, which is read again and must not have changed since: its
  // headers, pixel format where it can hold the samples, metadata, and for
  // 16-bit PNG the high bytes. In the other format, a plain 24-bit BMP or
  // 8-bit PNG. False when writing failed.
  bool WriteTo(std::FILE* file, ImageFormat format) const;

 private:
  bool Read(const std::string& path, bool keepSamples);
  bool ReadBmp(InputFile& file, bool keepSamples);
  bool ReadPng(InputFile& file, bool keepSamples);
  // Makes room for the samples of a width x height x channels picture.
  bool Allocate(uint32_t width, uint32_t height, int channels, bool keepSamples);

  std::string path_;
  FileIdentity identity_;
  ImageFormat format_ = ImageFormat::Png;
  BmpLayout bmpLayout_;
  std::unique_ptr<uint8_t[]> storage_;
  SamplePlanes planes_;
  std::string loadProblem_;
};

}  // namespace lumenkeep
