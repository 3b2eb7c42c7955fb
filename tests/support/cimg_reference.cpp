// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The only test file that includes the CImg library: its readers serve as
// the reference for the files they decode correctly.
#define cimg_display 0
#define cimg_use_png 1
#define cimg_verbosity 0
#include <CImg.h>

#include <cstdio>
#include <cstring>

#include "tests/support/image_fixtures.h"
#include "tests/support/reference_decoders.h"

namespace lumenkeep::test {

ReferenceImage DecodeWithCimg(const std::string& path) {
  cimg_library::cimg::exception_mode(0U);
  ReferenceImage image;
  std::FILE* f = OpenFile(path, "rb");
  if (f == nullptr) return image;
  char signature[2] = {};
  const bool bmp = std::fread(signature, 1, 2, f) == 2 && std::memcmp(signature, "BM", 2) == 0;
  std::rewind(f);
  try {
    cimg_library::CImg<unsigned char> loaded;
    if (bmp) {
      loaded.load_bmp(f);
    } else {
      loaded.load_png(f);
    }
    image.width = loaded.width();
    image.height = loaded.height();
    image.channels = loaded.spectrum();
    image.samples.assign(loaded.data(), loaded.data() + loaded.size());
  } catch (const cimg_library::CImgException&) {
    image = ReferenceImage{};
  }
  std::fclose(f);
  return image;
}

}  // namespace lumenkeep::test
