// The hiding engine: one image path, one key, one command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "crypto/twofish.h"
#include "engine/image/image_format.h"
#include "engine/formats/impexp.h"
#include "engine/formats/sealed_layout.h"

namespace lumenkeep {

class CarrierImage;

class Magic : public ImpExp {
 public:
  // `sealed` replaces the sealed format's cost and random source only in
  // tests; carriers made with other settings do not open with the real ones.
  Magic(const std::string& path, const std::string& password, CarrierFormat format = CarrierFormat::Default,
        const SealedSettings& sealed = SealedSettings());
  ~Magic() override;
  Magic(const Magic&) = delete;
  Magic& operator=(const Magic&) = delete;

  StatusCode Extract() override;
  StatusCode Embed(const std::string& message) override;
  std::string StatusText(StatusCode code) const override;
  const std::string& Message() const override;
  int32_t Capacity() override;
  std::string LoadProblem() const override;

  // Like Embed, but writes the carrier to `outputPath` in `format` and leaves
  // the image file itself alone. Refuses with -3 when the output format cannot
  // keep every sample the message occupies (a BMP drops a PNG's alpha), or,
  // sealed, the samples it spreads over (a BMP repeats a grey image's samples
  // in three channels). A 16-bit PNG written as a BMP carries the message in
  // its high bytes, which the BMP shows.
  StatusCode EmbedInto(const std::string& message, const std::string& outputPath,
                       std::optional<ImageFormat> format);

 private:
  // Writes marker, length and ciphertext of `message` into the image's samples.
  void WriteStream(const std::string& message, CarrierImage& image) const;
  // Loads the engine's image (its first `keep` samples, or all), remembering
  // why when it fails.
  bool LoadImage(CarrierImage& image, uint64_t keep = UINT64_MAX);
  StatusCode EmbedSealed(const std::string& message, const std::string& outputPath, CarrierImage& image,
                         ImageFormat outputFormat);

  std::string path_;
  // Kept for the sealed format, whose key depends on the carrier's salt.
  std::string password_;
  CarrierFormat format_;
  SealedSettings sealed_;
  TwofishTables tables_;
  TwofishSchedule schedule_;
  std::string message_;
  std::string loadProblem_;
};

}  // namespace lumenkeep
