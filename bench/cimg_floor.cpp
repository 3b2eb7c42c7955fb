// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor for the engine's timings: what a plain load (and save) of the same
// file costs through the same image library, built with the same flags. Also
// makes the photo-like test images.
//
//   cimg_floor photo|screenshot OUT.png|OUT.bmp WIDTH HEIGHT
//   cimg_floor load IMAGE
//   cimg_floor loadsave IMAGE

#define cimg_display 0
#define cimg_use_png 1
#define cimg_verbosity 0
#include <CImg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using cimg_library::CImg;

namespace {

bool IsPng(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0; }

CImg<unsigned char> Load(const std::string& path) {
  CImg<unsigned char> image;
  if (IsPng(path)) {
    image.load_png(path.c_str());
  } else {
    image.load_bmp(path.c_str());
  }
  return image;
}

void Save(const CImg<unsigned char>& image, const std::string& path) {
  if (IsPng(path)) {
    image.save_png(path.c_str(), 1);
  } else {
    image.save_bmp(path.c_str());
  }
}

// Smooth gradients with a little sensor-like noise: compresses about as well
// as a photograph does.
CImg<unsigned char> Photo(int width, int height) {
  CImg<unsigned char> image(width, height, 1, 3);
  uint32_t state = 12345;
  cimg_forXYC(image, x, y, c) {
    state = state * 1664525u + 1013904223u;
    const double smooth = 128 + 60 * std::sin(x / 97.0 + c) * std::cos(y / 71.0 - c) + 30 * std::sin((x + y) / 23.0);
    const int noisy = static_cast<int>(smooth) + static_cast<int>((state >> 24) % 9) - 4;
    image(x, y, 0, c) = static_cast<unsigned char>(noisy < 0 ? 0 : (noisy > 255 ? 255 : noisy));
  }
  return image;
}

// Flat areas, sharp edges and a few shapes repeated many times, like a
// screenshot: windows with title bars, lines of text in a small set of
// glyphs, buttons and icons on a gradient desktop.
CImg<unsigned char> Screenshot(int width, int height) {
  CImg<unsigned char> image(width, height, 1, 3);
  cimg_forXY(image, x, y) {
    image(x, y, 0, 0) = static_cast<unsigned char>(30 + 20 * y / height);
    image(x, y, 0, 1) = static_cast<unsigned char>(50 + 30 * y / height);
    image(x, y, 0, 2) = static_cast<unsigned char>(90 + 70 * y / height);
  }
  uint32_t state = 777;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  uint64_t glyphs[64];
  for (uint64_t& g : glyphs) g = (uint64_t{next(1u << 24)} << 30) ^ next(1u << 30);
  auto fill = [&](int x0, int y0, int w, int h, const unsigned char colour[3]) {
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
      for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
        for (int c = 0; c < 3; ++c) image(x, y, 0, c) = colour[c];
      }
    }
  };
  auto text = [&](int x0, int y0, int characters, const unsigned char colour[3]) {
    for (int i = 0; i < characters; ++i) {
      if (next(6) == 0) continue;  // a space between words
      const uint64_t g = glyphs[next(64)];
      for (int gy = 0; gy < 9; ++gy) {
        for (int gx = 0; gx < 6; ++gx) {
          if ((g >> (gy * 6 + gx)) & 1) fill(x0 + 7 * i + gx, y0 + gy, 1, 1, colour);
        }
      }
    }
  };
  const unsigned char paper[3] = {246, 246, 244}, ink[3] = {20, 20, 24}, title[3] = {52, 101, 164},
                      white[3] = {255, 255, 255}, button[3] = {220, 220, 216}, frame[3] = {150, 150, 150};
  for (int w = 0; w < 14; ++w) {
    const int ww = width / 4 + static_cast<int>(next(static_cast<uint32_t>(width / 3)));
    const int wh = height / 4 + static_cast<int>(next(static_cast<uint32_t>(height / 3)));
    const int wx = static_cast<int>(next(static_cast<uint32_t>(width - ww / 2)));
    const int wy = static_cast<int>(next(static_cast<uint32_t>(height - wh / 2)));
    fill(wx - 1, wy - 1, ww + 2, wh + 2, frame);
    fill(wx, wy, ww, wh, paper);
    fill(wx, wy, ww, 26, title);
    text(wx + 10, wy + 8, ww / 14, white);
    for (int line = wy + 40; line + 12 < wy + wh - 40; line += 17) text(wx + 12, line, (ww - 24) / 7, ink);
    for (int b = 0; b < 3; ++b) {
      fill(wx + ww - 100 * (b + 1), wy + wh - 34, 88, 26, frame);
      fill(wx + ww - 100 * (b + 1) + 1, wy + wh - 33, 86, 24, button);
      text(wx + ww - 100 * (b + 1) + 18, wy + wh - 26, 7, ink);
    }
    for (int i = 0; i < 8; ++i) {
      const unsigned char icon[3] = {static_cast<unsigned char>(next(256)), static_cast<unsigned char>(next(256)),
                                     static_cast<unsigned char>(next(256))};
      fill(wx + 12 + 40 * i, wy + wh - 60, 24, 24, icon);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  cimg_library::cimg::exception_mode(0U);
  if (argc < 3) {
    std::fprintf(stderr, "usage: cimg_floor photo|load|loadsave ...\n");
    return 1;
  }
  const std::string mode = argv[1], path = argv[2];
  try {
    if (mode == "photo" && argc == 5) {
      Save(Photo(std::atoi(argv[3]), std::atoi(argv[4])), path);
    } else if (mode == "screenshot" && argc == 5) {
      Save(Screenshot(std::atoi(argv[3]), std::atoi(argv[4])), path);
    } else if (mode == "load") {
      const CImg<unsigned char> image = Load(path);
      return image.is_empty() ? 2 : 0;
    } else if (mode == "loadsave") {
      Save(Load(path), path);
    } else {
      return 1;
    }
  } catch (const cimg_library::CImgException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}
