// Every BMP and PNG variant a user meets decodes to the samples the carrier
// format defines: the true pixel values, in the engine's channel table. The
// references are independent decoders (the CImg library's own readers for
// the files they read correctly, ImageMagick and PIL for the rest) and, for
// layouts none of them reads, values the test works out itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/image/carrier_image.h"
#include "engine/formats/impexp.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/png_builder.h"
#include "tests/support/reference_decoders.h"

namespace lumenkeep {
namespace {

using testing::BmpRecipe;
using testing::PngRecipe;
using testing::ReferenceImage;
using testing::TempDir;

enum Reference : unsigned { kCimg = 1, kMagick = 2, kPil = 4 };

// Expected sample (x, y, c) worked out by the test, for layouts no reference reads.
using ExpectedFunction = std::function<uint8_t(int x, int y, int c)>;

uint32_t Hash(int x, int y, uint32_t salt = 0) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ salt * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

struct Decoded {
  bool loaded = false;
  int channels = 0;
  std::vector<uint8_t> samples;
  std::string problem;
};

Decoded LoadWithEngine(const std::string& path) {
  CarrierImage image;
  Decoded d;
  d.loaded = image.Load(path);
  d.problem = image.LoadProblem();
  if (d.loaded) {
    d.channels = image.Channels();
    d.samples.assign(image.Samples(), image.Samples() + image.SampleCount());
  }
  return d;
}

// Compares with a reference; reports the first difference.
void ExpectSameSamples(const Decoded& engine, const ReferenceImage& reference, const std::string& what) {
  ASSERT_FALSE(reference.samples.empty()) << what << ": the reference decoder failed";
  ASSERT_EQ(engine.channels, reference.channels) << what;
  ASSERT_EQ(engine.samples.size(), reference.samples.size()) << what;
  for (std::size_t i = 0; i < engine.samples.size(); ++i) {
    ASSERT_EQ(engine.samples[i], reference.samples[i]) << what << ": sample " << i;
  }
}

// -------------------------------------------------------------------------
// BMP

constexpr int kW = 13;  // odd: rows need padding at every depth
constexpr int kH = 7;

struct BmpCase {
  const char* name;
  BmpRecipe recipe;
  testing::BmpPixelFunction pixel;
  unsigned references;
  ExpectedFunction expected;  // when no reference reads the layout
};

BmpRecipe Recipe(int bits, uint32_t compression = 0, std::array<uint32_t, 4> masks = {}, int header = 40) {
  return testing::BmpRecipeOf(kW, kH, bits, compression, masks, header);
}

BmpRecipe WithPalette(BmpRecipe s, int entries, uint32_t coloursUsed) {
  s.palette = testing::TestPalette(entries);
  s.coloursUsed = coloursUsed;
  return s;
}

BmpRecipe TopDown(BmpRecipe s) {
  s.topDown = true;
  return s;
}

uint32_t Rgb(int x, int y) { return Hash(x, y) & 0xFFFFFF; }

std::vector<BmpCase> BmpCases() {
  auto index = [](uint32_t entries) { return [entries](int x, int y) { return Hash(x, y, 3) % entries; }; };
  auto any16 = [](int x, int y) { return Hash(x, y, 5) & 0xFFFF; };  // top bit of 5-5-5 set at times
  auto any32 = [](int x, int y) { return Hash(x, y, 7); };
  return {
      {"Bmp1", WithPalette(Recipe(1), 2, 0), index(2), kMagick | kPil, nullptr},
      {"Bmp4FullTable", WithPalette(Recipe(4), 16, 0), index(16), kMagick | kPil, nullptr},
      {"Bmp4ShortTable", WithPalette(Recipe(4), 5, 5), index(5), kMagick | kPil, nullptr},
      {"Bmp8FullTable", WithPalette(Recipe(8), 256, 256), index(256), kCimg | kMagick | kPil, nullptr},
      {"Bmp8ShortTable", WithPalette(Recipe(8), 20, 20), index(20), kMagick | kPil, nullptr},
      {"Bmp8ShortTableTopDown", TopDown(WithPalette(Recipe(8), 9, 9)), index(9), kMagick | kPil, nullptr},
      {"Bmp16Rgb555", Recipe(16), any16, kMagick, nullptr},
      {"Bmp16Bitfields555", Recipe(16, 3, {0x7C00, 0x03E0, 0x001F}), any16, kMagick, nullptr},
      {"Bmp16Bitfields565", Recipe(16, 3, {0xF800, 0x07E0, 0x001F}), any16, kMagick, nullptr},
      {"Bmp16Bitfields565TopDown", TopDown(Recipe(16, 3, {0xF800, 0x07E0, 0x001F})), any16, kMagick, nullptr},
      {"Bmp16Bitfields444", Recipe(16, 3, {0x0F00, 0x00F0, 0x000F}), any16, 0,
       [](int x, int y, int c) {
         const uint32_t v = (Hash(x, y, 5) >> (8 - 4 * c)) & 0xF;
         return static_cast<uint8_t>(v << 4 | v);
       }},
      {"Bmp24", Recipe(24), Rgb, kCimg | kMagick | kPil, nullptr},
      {"Bmp24TopDown", TopDown(Recipe(24)), Rgb, kMagick | kPil, nullptr},
      {"Bmp24Header52", Recipe(24, 0, {}, 52), Rgb, kMagick, nullptr},
      {"Bmp24Header56", Recipe(24, 0, {}, 56), Rgb, kMagick, nullptr},
      {"Bmp24Header108", Recipe(24, 0, {}, 108), Rgb, kMagick | kPil, nullptr},
      {"Bmp24Header124", Recipe(24, 0, {}, 124), Rgb, kMagick | kPil, nullptr},
      {"Bmp32Rgb", Recipe(32), any32, kMagick | kPil, nullptr},
      {"Bmp32BitfieldsRedInLowByte", Recipe(32, 3, {0xFF, 0xFF00, 0xFF0000}), any32, kMagick, nullptr},
      {"Bmp32BitfieldsHeader124Alpha", Recipe(32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 124), any32,
       kMagick | kPil, nullptr},
      {"Bmp32AlphaBitfields", Recipe(32, 6, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}), any32, 0,
       [](int x, int y, int c) { return static_cast<uint8_t>(Hash(x, y, 7) >> (8 * (c + 1))); }},
      {"Bmp32Bitfields101010", Recipe(32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}), any32, 0,
       [](int x, int y, int c) {
         const uint32_t v = (Hash(x, y, 7) >> (20 - 10 * c)) & 0x3FF;
         return static_cast<uint8_t>((v * 255 + 511) / 1023);  // the nearest 8-bit value
       }},
      // OS/2 1.x: a 12-byte header and three-byte colour table entries.
      {"Os2Core1", WithPalette(Recipe(1, 0, {}, 12), 2, 0), index(2), kMagick | kPil, nullptr},
      {"Os2Core4", WithPalette(Recipe(4, 0, {}, 12), 16, 0), index(16), kMagick | kPil, nullptr},
      {"Os2Core8", WithPalette(Recipe(8, 0, {}, 12), 256, 0), index(256), kMagick | kPil, nullptr},
      {"Os2Core8ShortTable", WithPalette(Recipe(8, 0, {}, 12), 20, 0), index(20), kPil, nullptr},
      {"Os2Core24", Recipe(24, 0, {}, 12), Rgb, kMagick | kPil, nullptr},
      // OS/2 2.x: 64 bytes, or cut short after any field; four-byte colour
      // table entries (ImageMagick reads three, and no short header).
      {"Os2Header64Bmp4", WithPalette(Recipe(4, 0, {}, 64), 16, 0), index(16), kPil, nullptr},
      {"Os2Header64Bmp8ShortTable", WithPalette(Recipe(8, 0, {}, 64), 20, 20), index(20), kPil, nullptr},
      {"Os2Header64Bmp24", Recipe(24, 0, {}, 64), Rgb, kMagick | kPil, nullptr},
      {"Os2Header16Bmp8", WithPalette(Recipe(8, 0, {}, 16), 256, 0), index(256), 0,
       [](int x, int y, int c) {
         return testing::TestPalette(256)[Hash(x, y, 3) % 256][static_cast<std::size_t>(c)];
       }},
      {"Os2Header16Bmp24", Recipe(24, 0, {}, 16), Rgb, 0,
       [](int x, int y, int c) { return static_cast<uint8_t>(Rgb(x, y) >> (16 - 8 * c)); }},
  };
}

void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.name; }

class BmpVariants : public ::testing::TestWithParam<BmpCase> {};

TEST_P(BmpVariants, DecodeToTheTruePixelValues) {
  const BmpCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("v.bmp");
  testing::WriteBmpFile(path, c.recipe, c.pixel);
  const Decoded engine = LoadWithEngine(path);
  ASSERT_TRUE(engine.loaded) << engine.problem;
  ASSERT_EQ(engine.channels, 3);
  if (c.references & kCimg) ExpectSameSamples(engine, testing::DecodeWithCimg(path), "CImg");
  if (c.references & kMagick) ExpectSameSamples(engine, testing::DecodeWithImageMagick(path, 3), "ImageMagick");
  if (c.references & kPil) ExpectSameSamples(engine, testing::DecodeWithPil(path, 3), "PIL");
  if (c.expected) {
    for (int ch = 0; ch < 3; ++ch) {
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          ASSERT_EQ(engine.samples[static_cast<std::size_t>((ch * kH + y) * kW + x)], c.expected(x, y, ch))
              << "x " << x << " y " << y << " channel " << ch;
        }
      }
    }
  }
  ASSERT_TRUE(c.references != 0 || c.expected) << "a case needs something to compare with";
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpVariants, ::testing::ValuesIn(BmpCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpDecoding, PlainSixteenBitRedIsFullRedNotAShiftedMix) {
  // The 5-5-5 pixel 0x7C00 is pure red; a 5-6-5 reading gave (121, 1, 0).
  TempDir dir;
  const std::string path = dir.File("red.bmp");
  testing::WriteBmpFile(path, Recipe(16), [](int, int) { return 0x7C00u; });
  const Decoded d = LoadWithEngine(path);
  ASSERT_TRUE(d.loaded);
  const std::size_t plane = kW * kH;
  EXPECT_EQ(d.samples[0], 255);
  EXPECT_EQ(d.samples[plane], 0);
  EXPECT_EQ(d.samples[2 * plane], 0);
}

TEST(BmpDecoding, IndicesBeyondAShortColourTableAreBlack) {
  // Eight entries; index 7 is the last real one, 8 and above lie past it.
  TempDir dir;
  const std::string path = dir.File("short.bmp");
  testing::WriteBmpFile(path, WithPalette(Recipe(8), 8, 8), [](int x, int) { return static_cast<uint32_t>(x); });
  const Decoded d = LoadWithEngine(path);
  ASSERT_TRUE(d.loaded);
  const auto palette = testing::TestPalette(8);
  for (int x = 0; x < kW; ++x) {
    for (int c = 0; c < 3; ++c) {
      const uint8_t want = x < 8 ? palette[static_cast<std::size_t>(x)][static_cast<std::size_t>(c)] : 0;
      EXPECT_EQ(d.samples[static_cast<std::size_t>(c * kW * kH + x)], want) << "index " << x << " channel " << c;
    }
  }
}

TEST(BmpDecoding, ShortTableWithoutACountIsTakenFromTheDataOffset) {
  // coloursUsed 0 claims 256 entries, but the rows start after 16: the
  // table is what lies before the rows. (ImageMagick refuses such files;
  // PIL reads them so.)
  TempDir dir;
  const std::string path = dir.File("implicit.bmp");
  BmpRecipe recipe = WithPalette(Recipe(8), 16, 0);
  testing::WriteBmpFile(path, recipe, [](int x, int y) { return static_cast<uint32_t>(x + y) % 16; });
  const Decoded d = LoadWithEngine(path);
  ASSERT_TRUE(d.loaded) << d.problem;
  ExpectSameSamples(d, testing::DecodeWithPil(path, 3), "PIL");
}

TEST(BmpDecoding, UnreadableLayoutsSayWhy) {
  TempDir dir;
  const struct {
    const char* name;
    BmpRecipe recipe;
    const char* problem;
  } cases[] = {
      {"rle8", [] { BmpRecipe s = WithPalette(Recipe(8), 256, 0); s.compression = 1; return s; }(),
       "compressed BMP is not supported"},
      {"rle4", [] { BmpRecipe s = WithPalette(Recipe(4), 16, 0); s.compression = 2; return s; }(),
       "compressed BMP is not supported"},
      {"jpeg", [] { BmpRecipe s = Recipe(24); s.compression = 4; return s; }(),
       "BMP with embedded JPEG data is not supported"},
      {"png", [] { BmpRecipe s = Recipe(24); s.compression = 5; return s; }(),
       "BMP with embedded PNG data is not supported"},
      {"bitfields24", Recipe(24, 3, {0xFF0000, 0xFF00, 0xFF}), "BMP compression is not supported"},
      {"gappy-mask", Recipe(16, 3, {0xF00F, 0x0F00, 0x00F0}), "BMP colour masks are not supported"},
      {"mask-past-pixel", Recipe(16, 3, {0x1F0000, 0x07E0, 0x001F}), "BMP colour masks are not supported"},
      // OS/2 2.x's compressions 3 and 4 are not Windows' bit fields and JPEG.
      {"os2-huffman", WithPalette(Recipe(1, 3, {}, 64), 2, 0), "OS/2 BMP with Huffman 1D compression is not supported"},
      {"os2-rle24", Recipe(24, 4, {}, 64), "OS/2 BMP with RLE24 compression is not supported"},
      {"os2-rle8", WithPalette(Recipe(8, 1, {}, 64), 256, 0), "compressed BMP is not supported"},
      {"os2-bitfields-with-alpha", Recipe(32, 6, {}, 64), "BMP compression is not supported"},
      {"os2-core-16-bit", Recipe(16, 0, {}, 12), "BMP bit depth is not supported"},
      {"unknown-header", Recipe(24, 0, {}, 100), "BMP header is not supported"},
      {"odd-header", Recipe(24, 0, {}, 17), "BMP header is not supported"},
  };
  // The files real writers make with embedded JPEG or PNG data say 0 bits
  // per pixel.
  const auto zeroBits = [](std::vector<uint8_t> file) {
    file[28] = 0;
    return file;
  };
  const std::vector<uint8_t> jpeg = testing::BuildBmp(cases[2].recipe, [](int, int) { return 0u; });
  const std::vector<uint8_t> png = testing::BuildBmp(cases[3].recipe, [](int, int) { return 0u; });
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* problem;
  } patched[] = {
      {"jpeg-zero-bits", zeroBits(jpeg), "BMP with embedded JPEG data is not supported"},
      {"png-zero-bits", zeroBits(png), "BMP with embedded PNG data is not supported"},
  };
  for (const auto& c : patched) {
    const std::string path = dir.File(std::string(c.name) + ".bmp");
    testing::WriteFileBytes(path, c.file);
    const Decoded d = LoadWithEngine(path);
    EXPECT_FALSE(d.loaded) << c.name;
    EXPECT_EQ(d.problem, c.problem) << c.name;
  }
  for (const auto& c : cases) {
    const std::string path = dir.File(std::string(c.name) + ".bmp");
    testing::WriteBmpFile(path, c.recipe, [](int, int) { return 0u; });
    const Decoded d = LoadWithEngine(path);
    EXPECT_FALSE(d.loaded) << c.name;
    EXPECT_EQ(d.problem, c.problem) << c.name;
    auto engine = CreateEngine(path, "pw");
    EXPECT_EQ(engine->Capacity(), StatusLoadFailed) << c.name;
    EXPECT_EQ(engine->LoadProblem(), c.problem) << c.name;
  }
}

// -------------------------------------------------------------------------
// PNG

struct PngCase {
  std::string name;
  PngRecipe recipe;
  int channels;        // after loading
  unsigned references;
};

std::vector<PngCase> PngCases() {
  std::vector<PngCase> cases;
  auto add = [&](const std::string& name, PngRecipe recipe, int channels, unsigned references) {
    recipe.width = 19;
    recipe.height = 11;
    cases.push_back({name, recipe, channels, references});
    // The same picture interlaced.
    recipe.interlaced = true;
    cases.push_back({name + "Interlaced", recipe, channels, references});
  };
  auto make = [](int type, int depth) {
    PngRecipe s;
    s.colourType = type;
    s.bitDepth = depth;
    return s;
  };
  for (int depth : {1, 2, 4, 8, 16}) add("Grey" + std::to_string(depth), make(0, depth), 1, kCimg | kMagick);
  for (int depth : {8, 16}) {
    add("GreyAlpha" + std::to_string(depth), make(4, depth), 2, kCimg | kMagick);
    add("Rgb" + std::to_string(depth), make(2, depth), 3, kCimg | kMagick);
    add("Rgba" + std::to_string(depth), make(6, depth), 4, kCimg | kMagick);
  }
  for (int depth : {1, 2, 4, 8}) {
    PngRecipe s = make(3, depth);
    s.palette = testing::TestPalette(1 << depth);
    add("Palette" + std::to_string(depth), s, 3, kCimg | kMagick | kPil);
    // Transparency for the first entries only; the rest are opaque.
    s.paletteAlpha = {0, 80, 160};
    s.paletteAlpha.resize(std::min<std::size_t>(3, s.palette.size()));
    add("Palette" + std::to_string(depth) + "Transparent", s, 4, kCimg | kMagick | kPil);
  }
  {
    // A palette shorter than the depth allows.
    PngRecipe s = make(3, 8);
    s.palette = testing::TestPalette(37);
    add("PaletteShort", s, 3, kCimg | kMagick | kPil);
  }
  for (int depth : {2, 8, 16}) {
    PngRecipe s = make(0, depth);
    s.transparentColour = std::array<uint16_t, 3>{1, 0, 0};
    add("Grey" + std::to_string(depth) + "Transparent", s, 2, kCimg | kMagick);
  }
  for (int depth : {8, 16}) {
    PngRecipe s = make(2, depth);
    s.transparentColour = std::array<uint16_t, 3>{3, 2, 1};
    add("Rgb" + std::to_string(depth) + "Transparent", s, 4, kCimg | kMagick);
  }
  return cases;
}

// Stored values: a few pixels hit the transparent colour (1 for grey, 3 2 1 for RGB).
uint16_t PngSample(const PngRecipe& recipe, int x, int y, int c) {
  if (recipe.transparentColour && (x + y) % 5 == 0) return static_cast<uint16_t>(recipe.colourType == 0 ? 1 : 3 - c);
  const uint32_t h = Hash(x, y, static_cast<uint32_t>(c) + 11);
  if (recipe.colourType == 3) return static_cast<uint16_t>(h % recipe.palette.size());
  return static_cast<uint16_t>(h & ((1u << recipe.bitDepth) - 1));
}

class PngVariants : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngVariants, DecodeToTheSamplesOfTheChannelTable) {
  const PngCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("v.png");
  testing::WritePngFile(path, c.recipe, [&](int x, int y, int ch) { return PngSample(c.recipe, x, y, ch); });
  const Decoded engine = LoadWithEngine(path);
  ASSERT_TRUE(engine.loaded) << engine.problem;
  EXPECT_EQ(engine.channels, c.channels);

  if (c.references & kCimg) ExpectSameSamples(engine, testing::DecodeWithCimg(path), "CImg");
  if (c.references & kPil) ExpectSameSamples(engine, testing::DecodeWithPil(path, c.channels), "PIL");
  if (c.references & kMagick) {
    // At 16 bits the sample is the low byte of each value.
    ReferenceImage magick = testing::DecodeWithImageMagick(path, c.channels, c.recipe.bitDepth == 16 ? 16 : 8);
    for (uint16_t& v : magick.samples) v &= 0xFF;
    ExpectSameSamples(engine, magick, "ImageMagick");
  }

  // The capacity check reads the same file without keeping samples and
  // must count the same channels.
  CarrierImage inspected;
  ASSERT_TRUE(inspected.Inspect(path));
  EXPECT_EQ(inspected.Channels(), c.channels);
  EXPECT_EQ(inspected.SampleCount(), engine.samples.size());
  EXPECT_EQ(inspected.Samples(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngVariants, ::testing::ValuesIn(PngCases()),
                         [](const auto& info) { return info.param.name; });

TEST(PngDecoding, SixteenBitMidGreyKeepsItsLowByte) {
  // 0x8080 is mid-grey; the sample is its low byte, 0x80, not black.
  TempDir dir;
  const std::string path = dir.File("grey16.png");
  PngRecipe recipe;
  recipe.colourType = 0;
  recipe.bitDepth = 16;
  testing::WritePngFile(path, recipe, [](int, int, int) { return uint16_t{0x8080}; });
  const Decoded d = LoadWithEngine(path);
  ASSERT_TRUE(d.loaded);
  for (uint8_t s : d.samples) ASSERT_EQ(s, 0x80);
}

TEST(PngDecoding, DamagedPixelDataIsRefusedAsDamaged) {
  TempDir dir;
  PngRecipe recipe;
  const auto sample = [](int x, int y, int c) { return static_cast<uint16_t>(x * y + c); };
  const std::string good = dir.File("good.png");
  testing::WritePngFile(good, recipe, sample);
  const struct {
    const char* name;
    std::function<void(std::vector<testing::PngChunkData>&)> damage;
  } cases[] = {
      {"bad-zlib-header", [](auto& chunks) { chunks[1].data[0] ^= 0xFF; }},
      {"pixel-data-cut-short", [](auto& chunks) { chunks[2].data.resize(chunks[2].data.size() / 2); }},
      {"unknown-critical-chunk", [](auto& chunks) { chunks.insert(chunks.begin() + 1, {"CRIT", {1, 2, 3}}); }},
  };
  for (const auto& c : cases) {
    auto chunks = testing::ReadPngChunkList(good);
    ASSERT_EQ(chunks[1].type, "IDAT");
    c.damage(chunks);
    const std::string path = dir.File(std::string(c.name) + ".png");
    testing::WriteFileBytes(path, testing::AssemblePng(chunks));  // every CRC right
    const Decoded d = LoadWithEngine(path);
    EXPECT_FALSE(d.loaded) << c.name;
    EXPECT_EQ(d.problem, "PNG file is damaged") << c.name;
    EXPECT_EQ(CreateEngine(path, "")->Capacity(), StatusLoadFailed) << c.name;
  }
}

TEST(PngDecoding, DamagedMetadataIsSkippedLikeLibpngDoes) {
  // A text chunk whose CRC is wrong: the picture itself is intact.
  TempDir dir;
  PngRecipe recipe;
  recipe.chunks = {{"tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}, testing::ChunkPlace::BeforeImage}};
  const std::string path = dir.File("text.png");
  auto bytes = testing::BuildPng(recipe, [](int x, int y, int c) { return static_cast<uint16_t>(x + y + c); });
  const std::size_t textCrc = 8 + 25 + 8 + 10;  // signature, IHDR, tEXt's length, type and data
  bytes[textCrc] ^= 0x01;
  testing::WriteFileBytes(path, bytes);
  const Decoded d = LoadWithEngine(path);
  ASSERT_TRUE(d.loaded) << d.problem;
  ExpectSameSamples(d, testing::DecodeWithCimg(path), "CImg");
}

// -------------------------------------------------------------------------
// Reading only the first samples (all a hidden stream needs)

TEST(LeadingSamples, AreExactlyTheFirstSamplesOfTheWholeImage) {
  TempDir dir;
  std::vector<std::string> files;
  for (bool interlaced : {false, true}) {
    PngRecipe recipe;
    recipe.width = 19;
    recipe.height = 11;
    recipe.colourType = 6;
    recipe.bitDepth = 16;
    recipe.interlaced = interlaced;
    files.push_back(dir.File(interlaced ? "interlaced.png" : "plain.png"));
    testing::WritePngFile(files.back(), recipe, [&](int x, int y, int c) { return PngSample(recipe, x, y, c); });
  }
  for (bool topDown : {false, true}) {
    BmpRecipe recipe = WithPalette(Recipe(4), 16, 0);
    recipe.topDown = topDown;
    files.push_back(dir.File(topDown ? "top-down.bmp" : "bottom-up.bmp"));
    testing::WriteBmpFile(files.back(), recipe, [](int x, int y) { return Hash(x, y) % 16; });
  }
  for (const std::string& path : files) {
    const Decoded whole = LoadWithEngine(path);
    ASSERT_TRUE(whole.loaded) << path;
    const uint64_t total = whole.samples.size();
    const uint64_t width = path.find(".png") != std::string::npos ? 19 : kW;
    const uint64_t plane = total / static_cast<uint64_t>(whole.channels);
    for (uint64_t count : {uint64_t{1}, uint64_t{47}, uint64_t{48}, width - 1, width + 3, plane + 5, total - 1, total,
                           total + 100}) {
      for (bool peek : {false, true}) {
        CarrierImage image;
        ASSERT_TRUE(peek ? image.PeekLeading(path, count) : image.LoadLeading(path, count)) << path;
        EXPECT_EQ(image.SampleCount(), total);
        ASSERT_EQ(image.KeptSamples(), std::min(count, total)) << path << " " << count;
        EXPECT_TRUE(std::equal(image.Samples(), image.Samples() + image.KeptSamples(), whole.samples.begin()))
            << path << " keeping " << count << (peek ? " (peek)" : "");
        // Only a whole image can be saved.
        std::FILE* sink = std::fopen(dir.File("sink").c_str(), "wb");
        ASSERT_NE(sink, nullptr);
        EXPECT_EQ(image.WriteTo(sink, image.Format()), count >= total) << path << " " << count;
        std::fclose(sink);
      }
    }
  }
}

TEST(LeadingSamples, ReadingAMessageStillChecksTheWholeFile) {
  // The message lies in the first rows; the last pixel data is damaged (with
  // CRCs that match). Reading the message reports the damage, as a full load
  // would; only a first look misses it.
  TempDir dir;
  PngRecipe recipe;
  recipe.width = 64;
  recipe.height = 64;
  const std::string path = dir.File("c.png");
  testing::WritePngFile(path, recipe, [](int x, int y, int c) { return static_cast<uint16_t>(Hash(x, y, c) & 0xFF); });
  ASSERT_EQ(CreateEngine(path, "pw")->Embed("early"), StatusOk);
  auto chunks = testing::ReadPngChunkList(path);
  std::size_t lastImage = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].type == "IDAT") lastImage = i;
  }
  chunks[lastImage].data.resize(chunks[lastImage].data.size() / 2);
  testing::WriteFileBytes(path, testing::AssemblePng(chunks));

  CarrierImage start;
  EXPECT_TRUE(start.PeekLeading(path, 48));
  auto engine = CreateEngine(path, "pw");
  EXPECT_EQ(engine->Extract(), StatusLoadFailed);
  EXPECT_EQ(engine->LoadProblem(), "PNG file is damaged");
  EXPECT_EQ(engine->Capacity(), StatusLoadFailed);
}

}  // namespace
}  // namespace lumenkeep
