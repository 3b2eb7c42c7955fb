// Writes the seed corpus for the fuzz targets: small valid carriers of every
// kind, one holding a message, and broken variants of them.
//
//   make_seed_corpus OUTPUT_FOLDER
// creates OUTPUT_FOLDER/load, OUTPUT_FOLDER/roundtrip and OUTPUT_FOLDER/sealed.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/impexp.h"
#include "engine/magic.h"
#include "engine/sealed_layout.h"
#include "tests/support/image_fixtures.h"

using namespace lumenkeep::testing;

namespace {

void Variants(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  WriteFileBytes(folder + "/" + name, bytes);
  WriteFileBytes(folder + "/" + name + "-truncated",
                 std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)));
  std::vector<uint8_t> flipped = bytes;
  for (size_t i = 16; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
  WriteFileBytes(folder + "/" + name + "-flipped", flipped);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus OUTPUT_FOLDER\n");
    return 1;
  }
  const std::string out = argv[1];
  const std::string load = out + "/load", roundtrip = out + "/roundtrip", sealed = out + "/sealed";
  mkdir(out.c_str(), 0755);
  mkdir(load.c_str(), 0755);
  mkdir(roundtrip.c_str(), 0755);
  mkdir(sealed.c_str(), 0755);
  // The sealed fuzz target's cost; carriers made for it use the same.
  const lumenkeep::SealedSettings cheap{{1, {1, 8192}}, lumenkeep::RandomBytes};

  TempDir scratch;
  const struct {
    const char* name;
    PngKind kind;
    int depth;
  } pngs[] = {{"grey.png", PngKind::Grey, 8},     {"grey-alpha.png", PngKind::GreyAlpha, 8},
              {"rgb.png", PngKind::Rgb, 8},       {"rgba.png", PngKind::Rgba, 8},
              {"rgb16.png", PngKind::Rgb, 16},    {"palette.png", PngKind::Palette, 8},
              {"grey1.png", PngKind::Grey, 1}};
  for (const auto& p : pngs) {
    const std::string path = scratch.File(p.name);
    WritePng(path, 12, 9, p.kind, p.depth, PhotoLike());
    Variants(load, p.name, ReadFileBytes(path));
  }
  for (int bits : {24, 32}) {
    const std::string path = scratch.File("c.bmp");
    WriteBmp(path, 13, 7, bits, PhotoLike());
    Variants(load, "bmp" + std::to_string(bits), ReadFileBytes(path));
  }
  {
    const std::string path = scratch.File("p.bmp");
    WritePaletteBmp(path, 13, 7, PhotoLike());
    Variants(load, "bmp8", ReadFileBytes(path));
  }
  {
    // A carrier with a message under the harness's password, so Extract gets deep.
    const std::string path = scratch.File("carrier.png");
    WritePng(path, 20, 20, PngKind::Rgb, 8, PhotoLike());
    lumenkeep::CreateEngine(path, "fuzz")->Embed("a hidden note");
    Variants(load, "carrier.png", ReadFileBytes(path));
    // And a sealed one, which the loading targets' engines try as well.
    const std::string sealedPath = scratch.File("sealed.png");
    WritePng(sealedPath, 20, 20, PngKind::Rgb, 8, PhotoLike());
    lumenkeep::Magic(sealedPath, "fuzz", lumenkeep::CarrierFormat::Sealed, cheap).Embed("sealed note");
    Variants(load, "sealed.png", ReadFileBytes(sealedPath));
  }
  {
    // Sealed reader: samples of sealed carriers (first byte even), opening
    // under the target's password, and seal-and-tamper inputs (odd).
    for (size_t count : {640, 1000, 5000}) {
      std::vector<uint8_t> samples(count);
      for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(PhotoLike()(static_cast<int>(i), 0, 0));
      lumenkeep::WriteSealed(samples.data(), count, count > 640 ? "sealed note" : "", "fuzz", cheap);
      samples.insert(samples.begin(), 0);
      WriteFileBytes(sealed + "/read" + std::to_string(count), samples);
    }
    WriteFileBytes(sealed + "/read-noise", std::vector<uint8_t>(3000, 0x55));
    const std::vector<std::vector<uint8_t>> inputs = {
        {1, 0, 0, 7, 0, 0},
        {1, 0x90, 1, 3, 2, 'p', 'w', 0, 'h', 'e', 'l', 'l', 'o'},
        {1, 0x10, 0, 9, 0, 2, 5, 0, 0x40, 0, 's', 'e', 'c', 'r', 'e', 't'},
        {1, 0xFF, 0xFF, 1, 1, 'x', 4, 1, 0, 200, 0, 7, 1, 7, 1, 'a', 'b'},
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
      WriteFileBytes(sealed + "/tamper" + std::to_string(i), inputs[i]);
    }
  }

  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {2, 10, 10, 1, 0},
      {0, 47, 47, 9, 3, 'p', 'w', 'd', 'h', 'e', 'l', 'l', 'o'},
      {4, 5, 5, 0, 0, 0xDE, 0xAD, 0, 0},
      {6, 30, 2, 200, 1, 'x', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'},
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    WriteFileBytes(roundtrip + "/seed" + std::to_string(i), inputs[i]);
  }
  std::printf("seed corpus written to %s\n", out.c_str());
  return 0;
}
