// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How libpng's filter and zlib settings trade time for size on the kinds of
// pictures people hide messages in. Encodes the samples of each image given
// on the command line to memory with every setting; the counter "ratio" is
// the encoded size over the size with libpng's defaults (what the image
// library's own writer used).
//
//   png_settings_bench IMAGE.png... [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/image/carrier_image.h"

namespace {

// One row of the comparison: the zlib level and strategy, and a mask of the row filters libpng may
// choose from. The name becomes part of the benchmark's name.
struct Setting {
  const char* name;
  int level, strategy, filters;
};

// The first entry must stay the defaults: main encodes each image with kSettings[0] and divides
// every other size by that result.
const Setting kSettings[] = {
    {"defaults(6,filtered,all)", 6, Z_FILTERED, PNG_ALL_FILTERS},
    {"level1,default,all", 1, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS},
    {"level3,filtered,all", 3, Z_FILTERED, PNG_ALL_FILTERS},
    {"rle,all", 6, Z_RLE, PNG_ALL_FILTERS},
    {"rle,paeth", 6, Z_RLE, PNG_FILTER_PAETH},
    {"rle,up", 6, Z_RLE, PNG_FILTER_UP},
    {"rle,sub", 6, Z_RLE, PNG_FILTER_SUB},
    {"level1,default,none", 1, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE},
    {"level1,default,sub", 1, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB},
    {"level3,default,none", 3, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE},
    {"level4,default,none", 4, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE},
    {"level6,default,none", 6, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE},
    {"level9,default,none", 9, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE},
    {"level6,default,all", 6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS},
    {"level4,filtered,all", 4, Z_FILTERED, PNG_ALL_FILTERS},
    {"level5,filtered,all", 5, Z_FILTERED, PNG_ALL_FILTERS},
    {"level6,default,sub", 6, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB},
    {"level6,default,up", 6, Z_DEFAULT_STRATEGY, PNG_FILTER_UP},
    {"level6,default,paeth", 6, Z_DEFAULT_STRATEGY, PNG_FILTER_PAETH},
    {"level6,default,none+sub", 6, Z_DEFAULT_STRATEGY, PNG_FILTER_NONE | PNG_FILTER_SUB},
};

// Samples in the order libpng takes them, row after row with a pixel's channels side by side. A
// width of 0 means the image could not be read.
struct Interleaved {
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;
};

Interleaved Load(const std::string& path) {
  lumenkeep::CarrierImage image;
  Interleaved out;
  if (!image.Load(path)) return out;
  // The carrier image stores one whole channel after another, so this loop weaves them together.
  // In an RGB picture, the green sample of pixel 2 moves from plane + 2 to 2 * 3 + 1 = 7.
  const uint64_t plane = image.PlaneSize();
  out.channels = image.Channels();
  out.pixels.resize(image.SampleCount());
  for (uint64_t i = 0; i < plane; ++i) {
    for (int c = 0; c < out.channels; ++c) out.pixels[i * out.channels + c] = image.Samples()[c * plane + i];
  }
  // Width from a PNG's header.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  unsigned char h[24];
  if (f && std::fread(h, 1, 24, f) == 24) {
    // A PNG starts with an 8-byte signature and the 8-byte length and type of its IHDR chunk, so
    // the big-endian width is at bytes 16 to 19. The height follows from the plane: 12,000,000
    // samples at width 4000 make 3000 rows.
    out.width = uint32_t(h[16]) << 24 | uint32_t(h[17]) << 16 | uint32_t(h[18]) << 8 | h[19];
    out.height = static_cast<uint32_t>(plane / out.width);
  }
  if (f) std::fclose(f);
  return out;
}

// Libpng calls this with each piece of output. Only the length is added up, in the counter passed
// as the I/O pointer, so neither a disk nor a growing buffer enters the timing.
void Collect(png_structp png, png_bytep data, png_size_t n) {
  *static_cast<std::size_t*>(png_get_io_ptr(png)) += n;
}
// Nothing is buffered, but the function is still needed: given null, libpng would install its own
// flush, which takes the I/O pointer for a FILE*.
void Flush(png_structp) {}

std::size_t Encode(const Interleaved& image, const Setting& s) {
  std::size_t size = 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Libpng reports errors by jumping back here. Both structs are freed and the size is given as 0.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(png, &size, Collect, Flush);
  const int type = image.channels == 1 ? PNG_COLOR_TYPE_GRAY : image.channels == 3 ? PNG_COLOR_TYPE_RGB
                                                                                      : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, image.width, image.height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // All three settings have to be in place before the first row is written, since that is when
  // filtering and compression begin.
  png_set_compression_level(png, s.level);
  png_set_compression_strategy(png, s.strategy);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
  png_write_info(png, info);
  for (uint32_t y = 0; y < image.height; ++y) {
    // Rows are packed without padding, so row y starts at y * width * channels; the product is
    // computed in size_t so that it does not wrap at 32 bits.
    png_write_row(png, image.pixels.data() + std::size_t{y} * image.width * image.channels);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv first, so that what remains can be read as image
  // paths.
  benchmark::Initialize(&argc, argv);
  static std::vector<Interleaved> images;
  // The benchmarks registered below keep pointers into this vector, so it must not reallocate.
  // There are at most argc - 1 images, so this much room is enough.
  images.reserve(static_cast<std::size_t>(argc));
  for (int i = 1; i < argc; ++i) {
    images.push_back(Load(argv[i]));
    if (images.back().width == 0) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const Interleaved* image = &images.back();
    const std::size_t reference = Encode(*image, kSettings[0]);
    std::string base = argv[i];
    // Keeps what follows the last slash. Without a slash, find_last_of gives npos, and adding 1
    // wraps to 0, so the whole name stays.
    base = base.substr(base.find_last_of('/') + 1);
    for (const Setting& s : kSettings) {
      // This only registers; the encoding runs in RunSpecifiedBenchmarks, after the loop has
      // ended. The setting and the reference size are therefore captured by value, and the image
      // by a pointer that stays valid.
      benchmark::RegisterBenchmark((base + "/" + s.name).c_str(), [image, s, reference](benchmark::State& state) {
        std::size_t size = 0;
        for (auto _ : state) size = Encode(*image, s);
        state.counters["bytes"] = static_cast<double>(size);
        state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(reference);
      })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
