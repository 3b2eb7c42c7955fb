// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Small carriers whose bytes are checked into the project, so that the
// hidden format cannot change unnoticed: each is a fixed picture with a known
// message under a known password, its samples worked out by the
// engine-independent reference (nettle's Twofish, OpenSSL's SHA-256) and
// encoded by the test-side writers.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace lumenkeep::test {

struct PinnedCarrier {
  const char* file;  // name in tests/engine/pinned
  bool bmp;
  int width, height;
  int colourType;    // PNG only: 0 grey, 2 RGB, 6 RGBA
  int bitDepth;      // PNG only: 8 or 16
  std::string password;
  std::string message;

  int Channels() const;
  // The picture before the message: planar values at the file's precision.
  std::vector<uint16_t> Cover() const;
  // The picture carrying the message: bit 0 of the low bytes set from the
  // reference stream.
  std::vector<uint16_t> Carrier() const;
  // The file the test-side writers make of planar `values`.
  std::vector<uint8_t> Encode(const std::vector<uint16_t>& values) const;
};

const std::vector<PinnedCarrier>& PinnedCarriers();

// How test runners name a carrier (instead of dumping its bytes).
inline void PrintTo(const PinnedCarrier& carrier, std::ostream* out) { *out << carrier.file; }

}  // namespace lumenkeep::test
