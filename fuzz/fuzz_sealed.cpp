// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: the sealed reader, on two kinds of input (first byte even or
// odd).
//
// Even: the rest is an image's samples, read as a sealed carrier. Reading must
// return a status, never crash, and never open anything it was not given.
//
// Odd: a cover, a password and a message from the input are sealed, then bit 0
// of input-chosen samples is flipped. With no net change the message must come
// back whole; a changed salt (an odd number of flips among the samples of one
// salt bit, those equal modulo 128) must refuse; any other change must either refuse
// and show nothing, or give the message exactly -- never a different one.
//
// The key derivation is the real algorithm at its smallest cost, so a run
// takes well under a millisecond.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/formats/sealed_layout.h"
#include "tests/support/sample_rows.h"
#include "fuzz/fuzz_input.h"

namespace {

using lumenkeep::SealedProfile;
using lumenkeep::StatusCode;
using lumenkeep::fuzzing::InputReader;

constexpr SealedProfile kCheap{1, {1, 8192}};

void ReadOnly(const uint8_t* samples, size_t count) {
  std::string message = "untouched";
  const StatusCode status = lumenkeep::ReadSealed(samples, count, "fuzz", kCheap, &message);
  if (status == lumenkeep::StatusOk) {
    if (message.size() > static_cast<size_t>(lumenkeep::SealedCapacityForSamples(count))) std::abort();
    return;
  }
  if (status != lumenkeep::StatusNoMessageOrWrongPassword || message != "untouched") std::abort();
}

void SealAndTamper(InputReader& in) {
  const size_t count = 600 + (size_t{in.Byte()} | size_t{in.Byte()} << 8) % 6000;
  const uint8_t seed = in.Byte();
  const std::string password = in.Bytes(in.Byte() % 24);
  std::vector<size_t> flips(in.Byte() % 5);
  for (size_t& f : flips) f = (size_t{in.Byte()} | size_t{in.Byte()} << 8) % count;
  std::string message = in.Rest();

  std::vector<uint8_t> cover(count);
  for (size_t i = 0; i < count; ++i) cover[i] = static_cast<uint8_t>((i * 7 + seed) * 2654435761u >> 11);
  const int32_t capacity = lumenkeep::SealedCapacityForSamples(count);
  if (capacity < 0) message.clear();
  if (capacity >= 0 && message.size() > static_cast<size_t>(capacity)) message.resize(static_cast<size_t>(capacity));

  std::vector<uint8_t> samples = cover;
  const lumenkeep::SealedSettings settings{kCheap, lumenkeep::RandomBytes};
  const StatusCode written = lumenkeep::WriteSealed(samples.data(), count, lumenkeep::SampleRows(count), message,
                                                    password, settings);
  if (capacity < 0) {
    if (written != lumenkeep::StatusTooLong || samples != cover) std::abort();
    return;
  }
  if (written != lumenkeep::StatusOk) std::abort();
  for (size_t i = 0; i < count; ++i) {
    if (std::abs(samples[i] - cover[i]) > 1) std::abort();
  }

  std::vector<uint8_t> changed = samples;
  for (size_t f : flips) changed[f] ^= 1;
  bool anyChange = false, saltChanged = false;
  uint8_t parityFlips[lumenkeep::kSealedHeaderSamples] = {};
  for (size_t i = 0; i < count; ++i) {
    if (changed[i] != samples[i]) {
      anyChange = true;
      parityFlips[i % lumenkeep::kSealedHeaderSamples] ^= 1;
    }
  }
  for (uint8_t flipped : parityFlips) saltChanged = saltChanged || flipped != 0;
  std::string read = "untouched";
  const StatusCode status = lumenkeep::ReadSealed(changed.data(), count, password, kCheap, &read);
  if (!anyChange && (status != lumenkeep::StatusOk || read != message)) std::abort();
  if (saltChanged && status != lumenkeep::StatusNoMessageOrWrongPassword) std::abort();
  if (status == lumenkeep::StatusOk && read != message) std::abort();
  if (status != lumenkeep::StatusOk && (status != lumenkeep::StatusNoMessageOrWrongPassword || read != "untouched")) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputReader in(data, size);
  if (size == 0 || data[0] % 2 == 0) {
    ReadOnly(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
  } else {
    in.Byte();
    SealAndTamper(in);
  }
  return 0;
}
