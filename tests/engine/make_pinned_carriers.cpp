// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the pinned carriers into a folder. They are checked in under
// tests/engine/pinned; run this only to make them anew, and never to paper
// over a change of the format.
//
//   make_pinned_carriers OUTPUT_FOLDER

#include <cstdio>
#include <string>

#include "tests/support/image_fixtures.h"
#include "tests/support/pinned_carriers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_pinned_carriers OUTPUT_FOLDER\n");
    return 1;
  }
  for (const auto& carrier : lumenkeep::test::PinnedCarriers()) {
    const std::string path = std::string(argv[1]) + "/" + carrier.file;
    lumenkeep::test::WriteFileBytes(path, carrier.Encode(carrier.Carrier()));
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
