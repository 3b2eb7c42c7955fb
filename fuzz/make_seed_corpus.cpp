// Writes the seed corpus for the fuzz targets: small valid carriers of every
// kind, one holding a message, and broken variants of them.
//
//   make_seed_corpus OUTPUT_FOLDER
// creates OUTPUT_FOLDER/load and OUTPUT_FOLDER/roundtrip.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/impexp.h"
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
  const std::string load = out + "/load", roundtrip = out + "/roundtrip";
  mkdir(out.c_str(), 0755);
  mkdir(load.c_str(), 0755);
  mkdir(roundtrip.c_str(), 0755);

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
