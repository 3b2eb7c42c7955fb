#include "engine/formats/magic.h"

#include <cstring>
#include <vector>

#include "crypto/secure_wipe.h"
#include "crypto/sha256.h"
#include "engine/image/carrier_image.h"
#include "engine/formats/carrier_layout.h"
#include "engine/files/file_replace.h"
#include "crypto/secret_buffer.h"

namespace lumenkeep {
namespace {

// How many leading samples reading the message in `image` needs: the
// stream's marker and length field, and the ciphertext when the length fits
// the image. Without the marker, every sample of an image large enough to be
// a sealed carrier, whose message is spread over all of them. `image` must
// hold the first 48 samples, or all when it has fewer.
uint64_t StreamSamples(CarrierImage& image) {
  constexpr uint64_t kHeaderSamples = 8 * kHeaderBytes;
  const SampleView samples(image.Samples(), image.KeptSamples());
  if (samples.ReadHiddenByte(0) != kMarker[0] || samples.ReadHiddenByte(1) != kMarker[1]) {
    return SealedCapacityForSamples(image.SampleCount()) < 0 ? kHeaderSamples : image.SampleCount();
  }
  uint32_t length = 0;
  for (unsigned i = 0; i < 4; ++i) length |= uint32_t{samples.ReadHiddenByte(2 + i)} << (8 * i);
  if (!MessageFits(length, CapacityForSamples(image.SampleCount()))) return kHeaderSamples;
  return kHeaderSamples + 8 * PaddedPlaintextSize(length);
}

}  // namespace

Magic::Magic(const std::string& path, const std::string& password, CarrierFormat format,
             const SealedSettings& sealed)
    : path_(path), password_(password), format_(format), sealed_(sealed) {
  TwofishSetup(&tables_);
  std::memset(&schedule_, 0, sizeof schedule_);
  uint8_t key[kSha256DigestSize];
  DeriveKey(reinterpret_cast<const uint8_t*>(password.data()), password.size(), key);
  TwofishScheduleKey(&tables_, key, kTwofishMaxKeySize, &schedule_);
  SecureWipe(key, sizeof key);
}

Magic::~Magic() {
  SecureWipe(&schedule_, sizeof schedule_);
  SecureWipe(&message_[0], message_.size());
  SecureWipe(&password_[0], password_.size());
}

std::string Magic::StatusText(StatusCode code) const { return StatusTextOf(code); }

const std::string& Magic::Message() const { return message_; }

std::string Magic::LoadProblem() const { return loadProblem_; }

bool Magic::LoadImage(CarrierImage& image, uint64_t keep) {
  const bool loaded = keep == UINT64_MAX ? image.Load(path_) : image.LoadLeading(path_, keep);
  loadProblem_ = image.LoadProblem();
  return loaded;
}

int32_t Magic::Capacity() {
  // The capacity needs the sample count only; the file is still read and
  // checked through, so that it is -1 exactly when a load would fail.
  CarrierImage image;
  const bool loaded = image.Inspect(path_);
  loadProblem_ = image.LoadProblem();
  if (!loaded) return StatusLoadFailed;
  if (format_ == CarrierFormat::Sealed) return SealedCapacityForSamples(image.SampleCount());
  return CapacityForSamples(image.SampleCount());
}

void Magic::WriteStream(const std::string& message, CarrierImage& image) const {
  const uint64_t length = message.size();
  const std::size_t size = static_cast<std::size_t>(PaddedPlaintextSize(length));
  SecretBuffer plaintext(size);
  std::memcpy(plaintext.data(), message.data(), message.size());
  plaintext[message.size()] = kTerminator[0];
  plaintext[message.size() + 1] = kTerminator[1];
  std::memset(plaintext.data() + message.size() + 2, kPadding, size - message.size() - 2);

  SecretBuffer ciphertext(size);
  for (std::size_t block = 0; block < size; block += kBlockBytes) {
    TwofishEncryptBlock(&schedule_, plaintext.data() + block, ciphertext.data() + block);
  }

  SampleView samples(image.Samples(), image.SampleCount());
  samples.WriteHiddenByte(0, kMarker[0]);
  samples.WriteHiddenByte(1, kMarker[1]);
  for (unsigned i = 0; i < 4; ++i) {
    samples.WriteHiddenByte(2 + i, static_cast<uint8_t>(length >> (8 * i)));
  }
  for (std::size_t j = 0; j < size; ++j) {
    samples.WriteHiddenByte(kHeaderBytes + j, ciphertext[j]);
  }
}

StatusCode Magic::Embed(const std::string& message) { return EmbedInto(message, path_, std::nullopt); }

StatusCode Magic::EmbedInto(const std::string& message, const std::string& outputPath,
                            std::optional<ImageFormat> format) {
  CarrierImage image;
  if (!LoadImage(image)) return StatusLoadFailed;
  // A carrier is written back in the format it came in, whatever its name:
  // anything else could silently lose the stream.
  const ImageFormat outputFormat = format.value_or(image.Format());
  // Hide in what the output will hold (a 16-bit PNG's high bytes, for a BMP).
  if (!image.PrepareFor(outputFormat)) {
    loadProblem_ = image.LoadProblem();
    return StatusLoadFailed;
  }
  if (format_ == CarrierFormat::Sealed) return EmbedSealed(message, outputPath, image, outputFormat);

  if (!MessageFits(message.size(), CapacityForSamples(image.SampleCount()))) return StatusTooLong;
  const uint64_t streamSamples = 8 * (kHeaderBytes + PaddedPlaintextSize(message.size()));
  if (streamSamples > image.SamplesKeptAs(outputFormat)) return StatusTooLong;

  WriteStream(message, image);

  const bool saved = ReplaceFile(outputPath, [&](std::FILE* file) { return image.WriteTo(file, outputFormat); });
  return saved ? StatusOk : StatusSaveFailed;
}

namespace {

// How many samples a reader of the saved carrier will see, when they are the
// leading samples of `image`; 0 when saving rearranges them instead (a BMP
// made from a grey image repeats it in three channels).
uint64_t SamplesReadBack(const CarrierImage& image, ImageFormat format) {
  if (format == ImageFormat::Bmp && image.Channels() < 3) return 0;
  return image.SamplesKeptAs(format);
}

}  // namespace

StatusCode Magic::EmbedSealed(const std::string& message, const std::string& outputPath, CarrierImage& image,
                              ImageFormat outputFormat) {
  // The message is spread over every sample the reader will see, so that
  // count decides the positions and must be the reader's count exactly.
  const uint64_t count = SamplesReadBack(image, outputFormat);
  const StatusCode written = WriteSealed(image.Samples(), count, message, password_, sealed_);
  if (written != StatusOk) return written;
  const bool saved = ReplaceFile(outputPath, [&](std::FILE* file) { return image.WriteTo(file, outputFormat); });
  return saved ? StatusOk : StatusSaveFailed;
}

StatusCode Magic::Extract() {
  // The message needs only the samples its stream spans, which a first look
  // at the stream's start tells; the whole file is then read and checked but
  // only those samples kept. (A file changed between the two reads is read
  // again whole.)
  uint64_t keep = 8 * kHeaderBytes;
  {
    CarrierImage start;
    if (start.PeekLeading(path_, keep)) keep = StreamSamples(start);
  }
  CarrierImage image;
  if (!LoadImage(image, keep)) return StatusLoadFailed;
  if (image.KeptSamples() < image.SampleCount() && StreamSamples(image) > image.KeptSamples() &&
      !LoadImage(image)) {
    return StatusLoadFailed;
  }
  const int32_t capacity = CapacityForSamples(image.SampleCount());

  const SampleView samples(image.Samples(), image.KeptSamples());
  if (samples.ReadHiddenByte(0) != kMarker[0] || samples.ReadHiddenByte(1) != kMarker[1]) {
    // Sealed carriers never begin with the marker. Images too small to be
    // one are answered at once, as before there was a second format.
    if (SealedCapacityForSamples(image.SampleCount()) < 0) return StatusNoMarker;
    return ReadSealed(image.Samples(), image.SampleCount(), password_, sealed_.profile, &message_);
  }
  uint32_t length = 0;
  for (unsigned i = 0; i < 4; ++i) {
    length |= uint32_t{samples.ReadHiddenByte(2 + i)} << (8 * i);
  }
  if (!MessageFits(length, capacity)) return StatusTooLong;

  const std::size_t size = static_cast<std::size_t>(PaddedPlaintextSize(length));
  SecretBuffer ciphertext(size);
  for (std::size_t j = 0; j < size; ++j) {
    ciphertext[j] = samples.ReadHiddenByte(kHeaderBytes + j);
  }
  SecretBuffer plaintext(size);
  for (std::size_t block = 0; block < size; block += kBlockBytes) {
    TwofishDecryptBlock(&schedule_, ciphertext.data() + block, plaintext.data() + block);
  }
  if (plaintext[length] != kTerminator[0] || plaintext[length + 1] != kTerminator[1]) {
    return StatusBadPassword;
  }
  SecureWipe(&message_[0], message_.size());
  message_.assign(reinterpret_cast<const char*>(plaintext.data()), length);
  return StatusOk;
}

}  // namespace lumenkeep
