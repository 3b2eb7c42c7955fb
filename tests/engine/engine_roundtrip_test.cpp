// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Hiding and reading back through real files of every carrier kind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/carrier_image.h"
#include "engine/formats/carrier_layout.h"
#include "engine/formats/impexp.h"
#include "tests/support/carrier_kinds.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/reference_carrier.h"

namespace lumenkeep {
namespace {

using test::CarrierKind;
using test::LoadSamples;
using test::PhotoLike;
using test::PngKind;
using test::ReadFileBytes;
using test::TempDir;

// Makes pictures in a temporary folder, hides messages in them through one engine and mostly reads
// them back through another, so what is checked is what reached the disk. The first tests run over
// a list of carrier kinds, the later ones over single crafted files. Their figures rest on one
// layout: two marker bytes, a four-byte length, then 16-byte blocks holding the message and a
// two-byte terminator, with one bit in each sample. Streams that Embed would not write are put
// straight into the low bits of a grey picture. These dimensions both size the listed carriers and
// give their expected sample counts.
constexpr int kWidth = 24;
constexpr int kHeight = 20;

// The alphabet has 26 letters and a block 16 bytes, so neighbouring blocks differ: the first
// starts with 'a', the second with 'q'. Blocks lost or swapped on the way therefore show up in the
// comparison.
std::string MessageOfLength(std::size_t n) {
  std::string m;
  for (std::size_t i = 0; i < n; ++i) m += static_cast<char>('a' + i % 26);
  return m;
}

class EveryCarrierKind : public ::testing::TestWithParam<CarrierKind> {
 protected:
  // Runs before each test of each kind, so a message hidden by one test is not in the carrier of
  // the next.
  void SetUp() override {
    path_ = dir_.File(GetParam().fileName);
    GetParam().make(path_);
  }
  TempDir dir_;
  std::string path_;
};

TEST_P(EveryCarrierKind, LoadsWithTheExpectedChannels) {
  int channels = 0;
  ImageFormat format;
  const auto samples = LoadSamples(path_, &channels, &format);
  EXPECT_EQ(channels, GetParam().channelsAfterLoading);
  EXPECT_EQ(format, GetParam().format);
  // Samples are counted for each channel: one channel gives 24 * 20 = 480, three give 1440.
  EXPECT_EQ(samples.size(), std::size_t{kWidth} * kHeight * static_cast<std::size_t>(channels));
}

TEST_P(EveryCarrierKind, RoundTripsEveryEdgeLengthAndRefusesOneMore) {
  // The capacity is asked for before anything is hidden, and with an empty password, as it follows
  // from the number of samples alone. One channel gives 480 / 8 = 60 bytes; less 6 for marker and
  // length, 54 hold three whole blocks, and 48 - 2 for the terminator is 46.
  const int32_t capacity = CreateEngine(path_, "")->Capacity();
  ASSERT_EQ(capacity, CapacityForSamples(uint64_t{kWidth} * kHeight * GetParam().channelsAfterLoading));

  // The lengths lie on both sides of a block boundary once the two terminator bytes are added: 14
  // + 2 fills one block, 15 + 2 needs a second, 30 + 2 fills two and 31 + 2 needs a third. Length
  // 0 still takes one block. Every pass writes over the message of the pass before.
  for (int32_t length : {0, 14, 15, 30, 31, capacity}) {
    // Keeps the list usable if the carriers are made smaller; with 480 samples or more, all of
    // these lengths fit.
    if (length > capacity) continue;
    const std::string message = MessageOfLength(static_cast<std::size_t>(length));
    ASSERT_EQ(CreateEngine(path_, "pass phrase")->Embed(message), StatusOk) << length;
    auto reader = CreateEngine(path_, "pass phrase");
    ASSERT_EQ(reader->Extract(), StatusOk) << length;
    EXPECT_EQ(reader->Message(), message) << length;
    // One letter differs in case, so this also shows that the password is taken exactly as typed.
    EXPECT_EQ(CreateEngine(path_, "pass phrasE")->Extract(), StatusBadPassword) << length;
  }

  const auto before = ReadFileBytes(path_);
  // One byte above the capacity must be refused before the file is opened for writing, which the
  // comparison of the whole file's bytes below confirms.
  EXPECT_EQ(CreateEngine(path_, "x")->Embed(MessageOfLength(static_cast<std::size_t>(capacity) + 1)), StatusTooLong);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_P(EveryCarrierKind, ChangesOnlyBit0OfTheStreamSamplesAndKeepsTheFormat) {
  // Taken before hiding, since Embed writes back to the same path.
  const auto before = LoadSamples(path_);
  const std::string message = "a secret note";  // L = 13, N = 16
  ASSERT_EQ(CreateEngine(path_, "pw")->Embed(message), StatusOk);
  ImageFormat format;
  const auto after = LoadSamples(path_, nullptr, &format);
  EXPECT_EQ(format, GetParam().format);
  ASSERT_EQ(after.size(), before.size());
  // 13 message bytes and 2 of terminator round up to 16, and the marker and length take 48
  // samples, so the stream ends before sample 176.
  const std::size_t streamEnd = 48 + 8 * 16;
  for (std::size_t s = 0; s < before.size(); ++s) {
    if (s < streamEnd) {
      // Inside the stream bit 0 may or may not have changed, depending on what it was before, so
      // it is masked out on both sides.
      ASSERT_EQ(after[s] & 0xFE, before[s] & 0xFE) << "sample " << s;
    } else {
      ASSERT_EQ(after[s], before[s]) << "sample " << s;
    }
  }
}

// The kinds are made at the size the tests calculate with. Changing one without the other would
// break the sample count and the capacity.
INSTANTIATE_TEST_SUITE_P(Carriers, EveryCarrierKind, ::testing::ValuesIn(test::CarrierKinds(kWidth, kHeight, 1)),
                         [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------------------------

class EngineTest : public ::testing::Test {
 protected:
  // The same size and seed give the same picture, whatever the name; the test for identical files
  // depends on that.
  std::string MakeRgbPng(const std::string& name, int w, int h, uint32_t seed = 1) {
    const std::string p = dir_.File(name);
    test::WritePng(p, w, h, PngKind::Rgb, 8, PhotoLike(seed));
    return p;
  }
  // The fixture is built anew for every test, so each starts with an empty folder.
  TempDir dir_;
};

TEST_F(EngineTest, CapacityMatchesTheWorkedFigures) {
  const std::string rgb10 = MakeRgbPng("10.png", 10, 10);
  const std::string bmp100 = dir_.File("100.bmp");
  test::WriteBmp(bmp100, 100, 100, 24, PhotoLike());
  const std::string rgb640 = MakeRgbPng("640.png", 640, 480);
  const std::string grey7 = dir_.File("7.png");
  test::WritePng(grey7, 7, 7, PngKind::Grey, 8, PhotoLike());

  // 300 samples are 37 bytes. Less 6, 31 remain, which hold one whole block of 16, and 16 - 2 =
  // 14.
  EXPECT_EQ(CreateEngine(rgb10, "")->Capacity(), 14);
  // 30000 samples are 3750 bytes. Less 6, 3744 is exactly 234 blocks, so nothing is lost to
  // rounding and 3742 remain.
  EXPECT_EQ(CreateEngine(bmp100, "")->Capacity(), 3742);
  EXPECT_EQ(CreateEngine(rgb640, "")->Capacity(), 115182);
  // 49 samples are 6 bytes, just enough for marker and length. No block fits, and the terminator
  // still counts, which gives 0 - 2. A negative capacity thus means that not even the empty
  // message fits, as the next line shows.
  EXPECT_EQ(CreateEngine(grey7, "")->Capacity(), -2);
  EXPECT_EQ(CreateEngine(grey7, "")->Embed(""), StatusTooLong);
}

TEST_F(EngineTest, ThreeByteMessageLaysOutMarkerAndLengthAsDocumented) {
  const std::string path = dir_.File("100.bmp");
  test::WriteBmp(path, 100, 100, 24, PhotoLike());
  ASSERT_EQ(CreateEngine(path, "pw")->Embed("abc"), StatusOk);
  const auto samples = LoadSamples(path);
  // Each byte goes in with its lowest bit first: 0xDE gives 0 1 1 1 1 0 1 1, 0xAD gives 1 0 1 1 0
  // 1 0 1, and the length 3 starts with 1 1. Elements without an initialiser are zero, which fills
  // in the rest of the four-byte length.
  const int expected[48] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1};  // then thirty zeros
  for (int s = 0; s < 48; ++s) {
    EXPECT_EQ(samples[static_cast<std::size_t>(s)] & 1, expected[s]) << "sample " << s;
  }
  // The 22-byte stream ends at sample 175: the red samples of row 0 and of the
  // first 76 pixels of row 1. Green starts at sample 10000 and is untouched.
  CarrierImage image;
  ASSERT_TRUE(image.Load(path));
  EXPECT_EQ(image.PlaneSize(), 10000u);
}

TEST_F(EngineTest, FreshEngineHasAnEmptyMessageAndTheFixedTexts) {
  // The file does not exist: making an engine and asking for its texts must work without a
  // picture.
  auto engine = CreateEngine(dir_.File("none.png"), "");
  EXPECT_TRUE(engine->Message().empty());
  EXPECT_EQ(engine->StatusText(1), "all good");
  EXPECT_EQ(engine->StatusText(0), "");
  EXPECT_EQ(engine->StatusText(-5), "Failed to save image");
}

TEST_F(EngineTest, MissingFileGivesLoadFailedEverywhereAndCreatesNothing) {
  const std::string path = dir_.File("missing.png");
  auto engine = CreateEngine(path, "pw");
  // Capacity returns the status in place of a count when the picture cannot be read, so a caller
  // has to tell this value from a small picture's -2.
  EXPECT_EQ(engine->Capacity(), StatusLoadFailed);
  EXPECT_EQ(engine->Extract(), StatusLoadFailed);
  EXPECT_EQ(engine->Embed("hello"), StatusLoadFailed);
  // Embed must not leave a new or temporary file behind when there was no picture to hide in.
  EXPECT_TRUE(dir_.Entries().empty());
}

TEST_F(EngineTest, ImageWithoutMessageHasNoMarkerAndDoesNotOpenAsSealed) {
  // Without the marker an image might still be a sealed carrier; with the
  // real key derivation (about a second) it is found to be none.
  const std::string path = dir_.File("even.png");
  // Every sample is even, because the sum is doubled and 256 is even too. All low bits are
  // therefore 0 and cannot spell the marker 0xDE 0xAD.
  test::WritePng(path, 30, 30, PngKind::Rgb, 8, [](int x, int y, int c) { return uint16_t((x + y + c) * 2 % 256); });
  auto engine = CreateEngine(path, "pw");
  EXPECT_EQ(engine->Extract(), StatusNoMessageOrWrongPassword);
  EXPECT_TRUE(engine->Message().empty());
}

// Grey image whose low bits spell the given hidden bytes, then zeros.
std::string GreyWithHiddenBytes(const TempDir& dir, int w, int h, const std::vector<uint8_t>& hidden) {
  // The name is fixed, so a second call in the same folder overwrites the picture of the first. A
  // test has to finish with one picture before it makes the next.
  const std::string path = dir.File("crafted.png");
  test::WritePng(path, w, h, PngKind::Grey, 8, [&](int x, int y, int) -> uint16_t {
    // A grey picture has one sample for each pixel, so sample order is simply row by row.
    const std::size_t s = static_cast<std::size_t>(y * w + x);
    const std::size_t byte = s / 8;
    // Lowest bit first, as the engine reads them: sample 10 is bit 2 of byte 1. Samples past the
    // last hidden byte carry 0.
    const int bit = byte < hidden.size() ? (hidden[byte] >> (s % 8)) & 1 : 0;
    // 100 is even, so adding the bit makes it the sample's bit 0: hidden 0xDE begins 100, 101,
    // 101, 101, 101, 100, 101, 101.
    return static_cast<uint16_t>(100 + bit);
  });
  return path;
}

TEST_F(EngineTest, StoredLengthBeyondCapacityIsRefused) {
  // 20 x 20 grey: 400 samples, capacity 30, too small to be sealed.
  const std::string path = GreyWithHiddenBytes(dir_, 20, 20, {0xDE, 0xAD, 31, 0, 0, 0});
  EXPECT_EQ(CreateEngine(path, "")->Capacity(), 30);
  // The stored length 31 is one more than the capacity of 30, the smallest value that must be
  // refused.
  EXPECT_EQ(CreateEngine(path, "pw")->Extract(), StatusTooLong);
  // All four length bytes set give 4294967295, which would be -1 as a signed 32-bit number. It
  // must count as too long and not pass as a small length.
  const std::string huge = GreyWithHiddenBytes(dir_, 20, 20, {0xDE, 0xAD, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(CreateEngine(huge, "pw")->Extract(), StatusTooLong);
  const std::string fits = GreyWithHiddenBytes(dir_, 20, 20, {0xDE, 0xAD, 30, 0, 0, 0});
  EXPECT_EQ(CreateEngine(fits, "pw")->Extract(), StatusBadPassword);  // noise, not a message

  // 40 x 40 grey: 1600 samples, capacity 190, large enough to be sealed. No
  // default carrier has a longer length: the marker came by chance from a
  // sealed carrier's low bits, which answers as sealed carriers do.
  const std::string large = GreyWithHiddenBytes(dir_, 40, 40, {0xDE, 0xAD, 191, 0, 0, 0});
  EXPECT_EQ(CreateEngine(large, "")->Capacity(), 190);
  // The length is one above the capacity again, but here the picture is large enough to be sealed,
  // so the answer differs from that of the 20 x 20 one.
  EXPECT_EQ(CreateEngine(large, "pw")->Extract(), StatusNoMessageOrWrongPassword);
  const std::string largeFits = GreyWithHiddenBytes(dir_, 40, 40, {0xDE, 0xAD, 190, 0, 0, 0});
  // A length that fits keeps the picture on the default path, where the terminator then fails to
  // match.
  EXPECT_EQ(CreateEngine(largeFits, "pw")->Extract(), StatusBadPassword);
}

// Both terminator bytes decide: a wrong password leaves both right once in
// 65,536 tries, one of them once in 256. Each stream is enciphered with the
// right key around a plaintext whose bytes after the message are chosen
// here, and whose length field then names the message alone.
TEST_F(EngineTest, BothTerminatorBytesMustBeRight) {
  // 14 bytes, so the two chosen bytes land at positions 14 and 15 and complete the first block.
  const std::string message = "fourteen bytes";
  const struct {
    const char* name;
    uint8_t first, second;
    StatusCode expected;
  } cases[] = {
      {"both-right", 0xDE, 0xAD, StatusOk},
      {"second-wrong", 0xDE, 0xAC, StatusBadPassword},
      {"second-zero", 0xDE, 0x00, StatusBadPassword},
      {"first-wrong", 0xDF, 0xAD, StatusBadPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plaintext = message;
    plaintext += static_cast<char>(c.first);
    plaintext += static_cast<char>(c.second);
    // The reference takes all 16 bytes as the message and adds a terminator of its own, which
    // makes a second block. The length field says 16 at this point.
    std::vector<uint8_t> stream = test::ReferenceStream("pw", plaintext);
    // Writes 14 over the length at bytes 2 to 5, lowest byte first. The engine then reads one
    // block and finds the chosen bytes where it expects the terminator; the reference's own
    // terminator lies beyond what it reads.
    for (unsigned i = 0; i < 4; ++i) stream[2 + i] = static_cast<uint8_t>(message.size() >> (8 * i));
    const std::string path = GreyWithHiddenBytes(dir_, 40, 40, stream);
    const std::unique_ptr<ImpExp> engine = CreateEngine(path, "pw");
    ASSERT_EQ(engine->Extract(), c.expected);
    if (c.expected == StatusOk) {
      EXPECT_EQ(engine->Message(), message);
    }
  }
}

TEST_F(EngineTest, ImagesTooSmallForAnyMessage) {
  // 16 samples: the marker fits, the length field reads the last sample again.
  const std::string marked = GreyWithHiddenBytes(dir_, 4, 4, {0xDE, 0xAD});
  // The last sample carries the top bit of 0xAD, which is 1. Read again for all 32 bits it gives
  // the largest possible length, which is refused.
  EXPECT_EQ(CreateEngine(marked, "pw")->Extract(), StatusTooLong);
  EXPECT_EQ(CreateEngine(marked, "pw")->Capacity(), -2);
  const std::string unmarked = GreyWithHiddenBytes(dir_, 4, 4, {0x00, 0x00});
  // The answer is the plain one for a missing marker: 16 samples are too few for a sealed carrier,
  // so that is not considered.
  EXPECT_EQ(CreateEngine(unmarked, "pw")->Extract(), StatusNoMarker);
  EXPECT_EQ(CreateEngine(unmarked, "pw")->Embed(""), StatusTooLong);
}

// Each block is enciphered on its own: an old tail left in place would still
// open under the old password, the new password being the same or not.
TEST_F(EngineTest, ShorterMessageOverLongerOneRandomisesTheOlderTail) {
  // 200 bytes and 2 of terminator round up to 208, or 13 blocks. With marker and length the old
  // stream covers samples 0 to 1711.
  const std::string older(200, 'L');  // 13 blocks
  const std::size_t olderEnd = 48 + 8 * 208;
  for (const std::string& password : std::vector<std::string>{"pw", "another pw"}) {
    SCOPED_TRACE(password);
    const std::string path = MakeRgbPng(password + ".png", 40, 40);
    ASSERT_EQ(CreateEngine(path, "pw")->Embed(older), StatusOk);
    const auto longer = LoadSamples(path);
    // Confirms that the count finds all 13 blocks while they are there; without this the 0 below
    // would prove nothing.
    ASSERT_EQ(test::BlocksStillOpen(longer, "pw", older), 13u);

    ASSERT_EQ(CreateEngine(path, password)->Embed("short"), StatusOk);
    const auto shorter = LoadSamples(path);
    EXPECT_EQ(test::BlocksStillOpen(shorter, "pw", older), 0u);
    // The new stream is exactly the format's; only bit 0 of samples that
    // carried the old one changed, and nothing after them.
    const auto stream = test::ReferenceStream(password, "short");
    // The new stream is 6 + 16 = 22 bytes, or samples 0 to 175. Samples 176 to 1711 are the older
    // tail, whose low bits may hold anything that no longer opens.
    EXPECT_EQ(test::HiddenStreamBytes(shorter, 0, stream.size()), stream);
    ASSERT_EQ(shorter.size(), longer.size());
    for (std::size_t s = 0; s < longer.size(); ++s) {
      ASSERT_EQ(shorter[s] & 0xFE, longer[s] & 0xFE) << s;
      if (s >= olderEnd) {
        ASSERT_EQ(shorter[s], longer[s]) << s;
      }
    }
    auto reader = CreateEngine(path, password);
    ASSERT_EQ(reader->Extract(), StatusOk);
    EXPECT_EQ(reader->Message(), "short");
  }
}

// A 16-bit picture made from an 8-bit one has equal bytes in every sample;
// hiding, in either format, breaks that where anyone can see it.
TEST_F(EngineTest, TellsA16BitPictureMadeFromAn8BitOne) {
  const auto widened = [](uint32_t seed) {
    const test::SampleFunction photo = PhotoLike(seed);
    // 257 is 0x0101, so the product repeats the byte in both halves: 0x5A becomes 0x5A5A. The
    // photo function is captured by copy because the returned lambda outlives this call.
    return [photo](int x, int y, int c) { return static_cast<uint16_t>((photo(x, y, c) & 0xFF) * 257); };
  };
  const auto write = [&](const std::string& name, PngKind kind, int depth, const test::SampleFunction& sample) {
    const std::string p = dir_.File(name);
    test::WritePng(p, 40, 30, kind, depth, sample);
    return p;
  };
  const test::SampleFunction widenedRgb = widened(3);
  const test::SampleFunction oneDifferentByte = [&](int x, int y, int c) {
    // Flips the lowest bit of one sample, the last channel of the last pixel in the first row, so
    // a check that stops short of the row's end would miss it.
    return static_cast<uint16_t>(widenedRgb(x, y, c) ^ (x == 39 && y == 0 && c == 2 ? 1 : 0));
  };
  // Black counts as widened too, since both bytes of each sample are 0.
  const test::SampleFunction black = [](int, int, int) { return uint16_t{0}; };
  const std::string bmp = dir_.File("c.bmp");
  test::WriteBmp(bmp, 40, 30, 24, PhotoLike());
  test::PngRecipe interlaced;
  interlaced.width = 40;
  interlaced.height = 30;
  interlaced.bitDepth = 16;
  interlaced.interlaced = true;
  const std::string adam7 = dir_.File("adam7.png");
  test::WritePngFile(adam7, interlaced, widenedRgb);

  const struct {
    const char* what;
    std::string path;
    bool widened;
  } cases[] = {
      {"widened RGB", write("rgb.png", PngKind::Rgb, 16, widenedRgb), true},
      {"widened grey with alpha", write("ga.png", PngKind::GreyAlpha, 16, widened(5)), true},
      {"widened, interlaced", adam7, true},
      {"all black", write("black.png", PngKind::Rgb, 16, black), true},
      {"one low byte differs in the first row", write("one.png", PngKind::Rgb, 16, oneDifferentByte), false},
      {"a 16-bit photograph", write("photo16.png", PngKind::Rgb, 16, PhotoLike(4)), false},
      {"8 bits", write("rgb8.png", PngKind::Rgb, 8, PhotoLike(4)), false},
      {"a BMP", bmp, false},
      {"no file", dir_.File("missing.png"), false},
  };
  // The cases without a 16-bit picture, the missing file among them, answer false and not with an
  // error.
  for (const auto& c : cases) {
    EXPECT_EQ(CreateEngine(c.path, "")->EightBitPictureInSixteenBits(), c.widened) << c.what;
  }
  // Only the leading rows are read: a large picture damaged in its last
  // rows still answers, as its hiding would not.
  const std::string large = dir_.File("large.png");
  test::WritePng(large, 400, 300, PngKind::Rgb, 16, widenedRgb);
  auto bytes = ReadFileBytes(large);
  // XOR with a value other than zero changes every one of the 64 bytes, so the damage is certain.
  // At three quarters of the file it lies well behind the leading rows.
  for (std::size_t at = bytes.size() * 3 / 4; at < bytes.size() * 3 / 4 + 64; ++at) bytes[at] ^= 0x5A;
  test::WriteFileBytes(large, bytes);
  EXPECT_TRUE(CreateEngine(large, "")->EightBitPictureInSixteenBits());
  EXPECT_EQ(CreateEngine(large, "pw")->Embed("m"), StatusLoadFailed);
  for (const CarrierFormat format : {CarrierFormat::Default, CarrierFormat::Sealed}) {
    // Written again under the same name for each format, so the second pass does not start from a
    // picture that already holds a message.
    const std::string path = write("hidden.png", PngKind::Rgb, 16, widenedRgb);
    ASSERT_EQ(CreateEngine(path, "pw", format)->Embed("m"), StatusOk);
    EXPECT_FALSE(CreateEngine(path, "")->EightBitPictureInSixteenBits()) << "hiding showed nowhere";
  }
}

TEST_F(EngineTest, SameInputGivesIdenticalFiles) {
  const std::string a = MakeRgbPng("a.png", 30, 30);
  const std::string b = MakeRgbPng("b.png", 30, 30);
  // The inputs must be equal first; otherwise a difference afterwards could not be put down to
  // Embed.
  ASSERT_EQ(ReadFileBytes(a), ReadFileBytes(b));
  // Two equal plaintext blocks: no salt, no chaining.
  const std::string message(46, 'x');
  ASSERT_EQ(CreateEngine(a, "pw")->Embed(message), StatusOk);
  ASSERT_EQ(CreateEngine(b, "pw")->Embed(message), StatusOk);
  EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b));
}

TEST_F(EngineTest, MessagesHoldingTheTerminatorAndZeroBytesComeBackWhole) {
  const std::string path = MakeRgbPng("c.png", 30, 30);
  // The explicit length keeps the bytes after the first zero. The space after \x00 is needed as
  // well: without it the hexadecimal escape would run on into "ab". Beginning with the
  // terminator's bytes shows that the message ends where the length field says and not at the
  // first match.
  const std::string message("\xDE\xAD\x00 ab\x00\xDE\xAD\xFF\xFF", 11);
  ASSERT_EQ(CreateEngine(path, "pw")->Embed(message), StatusOk);
  auto reader = CreateEngine(path, "pw");
  ASSERT_EQ(reader->Extract(), StatusOk);
  EXPECT_EQ(reader->Message(), message);
}

TEST_F(EngineTest, EmptyPasswordIsAKeyLikeAnyOther) {
  const std::string path = MakeRgbPng("c.png", 30, 30);
  ASSERT_EQ(CreateEngine(path, "")->Embed("open"), StatusOk);
  auto reader = CreateEngine(path, "");
  ASSERT_EQ(reader->Extract(), StatusOk);
  EXPECT_EQ(reader->Message(), "open");
  EXPECT_EQ(CreateEngine(path, "x")->Extract(), StatusBadPassword);
}

TEST_F(EngineTest, ExtractAfterEmbedOnTheSameEngineReadsWhatWasSaved) {
  const std::string path = MakeRgbPng("c.png", 30, 30);
  auto engine = CreateEngine(path, "pw");
  ASSERT_EQ(engine->Embed("first"), StatusOk);
  ASSERT_EQ(engine->Extract(), StatusOk);
  EXPECT_EQ(engine->Message(), "first");
  // A second read on the same engine must work as well as the first.
  EXPECT_EQ(engine->Extract(), StatusOk);
}

TEST_F(EngineTest, Bmp32StaysBmp32WithItsFourthBytesAndStaysReadable) {
  const std::string path = dir_.File("c.bmp");
  test::WriteBmp(path, 30, 30, 32, PhotoLike());
  const auto before = ReadFileBytes(path);
  ASSERT_EQ(CreateEngine(path, "pw")->Embed("deep"), StatusOk);
  const auto bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), before.size());
  // Offset 0x1C of a BMP header holds the bits per pixel.
  EXPECT_EQ(bytes[0x1C], 32);
  // Pixels start after 54 header bytes and take 4 bytes each, so the fourth bytes are at 57, 61
  // and so on. Rows of 4-byte pixels have no padding that would upset the step.
  for (std::size_t at = 54 + 3; at < bytes.size(); at += 4) ASSERT_EQ(bytes[at], 0x7F) << at;
  auto reader = CreateEngine(path, "pw");
  ASSERT_EQ(reader->Extract(), StatusOk);
  EXPECT_EQ(reader->Message(), "deep");
}

TEST_F(EngineTest, CarrierKeepsItsFormatWhateverItsName) {
  const struct {
    const char* name;
    // What the file really holds. Two of the names claim the other format, so choosing the format
    // from the name would fail here.
    bool png;
  } cases[] = {{"photo.dat", true}, {"photo.bmp", true}, {"picture.png", false}, {"noextension", false}};
  for (const auto& c : cases) {
    const std::string path = dir_.File(c.name);
    if (c.png) {
      test::WritePng(path, 30, 30, PngKind::Rgb, 8, PhotoLike());
    } else {
      test::WriteBmp(path, 30, 30, 24, PhotoLike());
    }
    ASSERT_EQ(CreateEngine(path, "pw")->Embed("kept"), StatusOk) << c.name;
    const auto bytes = ReadFileBytes(path);
    if (c.png) {
      EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG", 4), 0) << c.name;
    } else {
      EXPECT_EQ(std::memcmp(bytes.data(), "BM", 2), 0) << c.name;
    }
    auto reader = CreateEngine(path, "pw");
    ASSERT_EQ(reader->Extract(), StatusOk) << c.name;
    EXPECT_EQ(reader->Message(), "kept");
  }
}

}  // namespace
}  // namespace lumenkeep
