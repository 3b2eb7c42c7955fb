// The floor for the engine's timings: what a plain load (and save) of the same
// file costs through the same image library, built with the same flags. Also
// makes the photo-like test images.
//
//   cimg_floor photo OUT.png|OUT.bmp WIDTH HEIGHT
//   cimg_floor load IMAGE
//   cimg_floor loadsave IMAGE

#define cimg_display 0
#define cimg_use_png 1
#define cimg_verbosity 0
#include <CImg.h>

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
