// The known-answer carriers of docs/carrier-formats.md, read by the engine.
// tests/engine/carrier_formats_reference.py checks the same files against
// the document from the other side, without the engine's code; between the
// two, a carrier one reader takes and the other refuses cannot go unnoticed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/formats/carrier_layout.h"
#include "engine/formats/impexp.h"
#include "engine/image/carrier_image.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep {
namespace {

using test::ReadFileBytes;
using test::TempDir;

std::string KnownAnswer(const std::string& file) { return std::string(LUMENKEEP_KNOWN_ANSWERS_DIR "/") + file; }

std::vector<uint8_t> SamplesOf(const std::string& path) {
  CarrierImage image;
  if (!image.Load(path)) return {};
  return std::vector<uint8_t>(image.Samples(), image.Samples() + image.SampleCount());
}

struct DefaultVector {
  const char* file;
  const char* password;
  const char* message;
};

// As the document lists them.
const DefaultVector kDefaultVectors[] = {
    {"default-rgb.bmp", "Glühwürmchen", "known answer!!"},
    {"default-grey-alpha16.png", "sixteen bits", "grey, alpha"},
};

void PrintTo(const DefaultVector& v, std::ostream* out) { *out << v.file; }

class DefaultKnownAnswer : public ::testing::TestWithParam<DefaultVector> {};

TEST_P(DefaultKnownAnswer, TheEngineReadsTheMessage) {
  const DefaultVector& v = GetParam();
  const std::string path = KnownAnswer(v.file);
  auto engine = CreateEngine(path, v.password);
  // Both pictures are as small as a carrier can be.
  EXPECT_EQ(engine->Capacity(), 14);
  ASSERT_EQ(engine->Extract(), StatusOk) << engine->LoadProblem();
  EXPECT_EQ(engine->Message(), v.message);
  EXPECT_EQ(CreateEngine(path, std::string(v.password) + "x")->Extract(), StatusBadPassword);
}

TEST_P(DefaultKnownAnswer, HidingTheSameMessageAgainChangesNoSample) {
  // The format is deterministic: written over itself the stream is the same.
  const DefaultVector& v = GetParam();
  TempDir dir;
  const std::string copy = dir.File(v.file);
  test::WriteFileBytes(copy, ReadFileBytes(KnownAnswer(v.file)));
  ASSERT_EQ(CreateEngine(copy, v.password)->Embed(v.message), StatusOk);
  const std::vector<uint8_t> samples = SamplesOf(copy);
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples, SamplesOf(KnownAnswer(v.file)));
}

INSTANTIATE_TEST_SUITE_P(Vectors, DefaultKnownAnswer, ::testing::ValuesIn(kDefaultVectors), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name) {
    if (ch == '.' || ch == '-') ch = '_';
  }
  return name;
});

TEST(DefaultKnownAnswerBmp, HidingInTheCheckedInCarrierKeepsItsBytes) {
  TempDir dir;
  const std::string copy = dir.File("carrier.bmp");
  test::WriteFileBytes(copy, ReadFileBytes(KnownAnswer("default-rgb.bmp")));
  ASSERT_EQ(CreateEngine(copy, "Glühwürmchen")->Embed("known answer!!"), StatusOk);
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(KnownAnswer("default-rgb.bmp")));
}

// The sealed vectors. Their message is spread by the syndrome-trellis code
// that docs/carrier-formats.md describes; the engine reads them once its
// sealed layout embeds that way. The engine-written carrier is made then.
std::string TwoChunkMessage() {
  const std::string unit = "Two chunks of syndrome-trellis code. ";
  std::string message;
  while (message.size() < 452) message += unit;
  return message.substr(0, 452);
}

TEST(SealedKnownAnswer, DISABLED_TheEngineReadsTheCarrierTheReferenceWrote) {
  const std::string path = KnownAnswer("sealed-rgba-reference.png");
  auto engine = CreateEngine(path, "Kennwort für Siegel");
  ASSERT_EQ(engine->Extract(), StatusOk) << engine->LoadProblem();
  EXPECT_EQ(engine->Message(), TwoChunkMessage());
  EXPECT_EQ(CreateEngine(path, "Kennwort für Siegelx")->Extract(), StatusNoMessageOrWrongPassword);
}

TEST(SealedKnownAnswer, DISABLED_TheEngineReadsTheCarrierItWrote) {
  const std::string path = KnownAnswer("sealed-rgb-engine.png");
  auto engine = CreateEngine(path, "Kennwort für Siegel");
  ASSERT_EQ(engine->Extract(), StatusOk) << engine->LoadProblem();
  EXPECT_EQ(engine->Message(), "Written by the engine, read by the reference.");
}

}  // namespace
}  // namespace lumenkeep
