// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/level_scale.h"

#include <gtest/gtest.h>

namespace lumenkeep::ui {
namespace {

// Colours are compared as "r,g,b" text so that a failed check prints readable numbers. Alpha is
// left out.
std::string Rgb(const wxColour& c) {
  return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue());
}

// The end colours are kept apart from the stops: `start` applies at zero and `end` at the maximum,
// with the stops as fractions in between.
struct Scale {
  std::vector<ColourStop> stops;
  wxColour start, end;
};

Scale StrengthScale() {
  Scale s{{}, wxColour(192, 0, 0), wxColour(0, 255, 0)};
  InsertColourStop(s.stops, {0.2f, wxColour(255, 0, 0)});
  InsertColourStop(s.stops, {0.4f, wxColour(255, 128, 0)});
  InsertColourStop(s.stops, {0.6f, wxColour(255, 255, 0)});
  InsertColourStop(s.stops, {0.8f, wxColour(128, 255, 0)});
  return s;
}

// The start colour and the stop at one half are the same green, so the colour begins to change
// only in the upper half.
Scale CounterScale() {
  Scale s{{}, wxColour(0, 255, 0), wxColour(255, 0, 0)};
  InsertColourStop(s.stops, {0.5f, wxColour(0, 255, 0)});
  InsertColourStop(s.stops, {0.75f, wxColour(255, 192, 0)});
  return s;
}

// Takes the value and maximum as the bar has them; the fraction looked up among the stops is value
// / maximum.
std::string Fill(const Scale& s, int value, int maximum) {
  return Rgb(InterpolateFillColour(s.stops, s.start, s.end, value, maximum));
}

TEST(FillColour, StrengthMeterScale) {
  const Scale s = StrengthScale();
  EXPECT_EQ(Fill(s, 10, 100), "223,0,0");  // halfway from (192,0,0) to (255,0,0), truncated
  EXPECT_EQ(Fill(s, 20, 100), "255,0,0");  // exactly on a stop
  // Halfway between the stops at 0.2 and 0.4, green is halfway from 0 to 128.
  EXPECT_EQ(Fill(s, 30, 100), "255,64,0");
  EXPECT_EQ(Fill(s, 0, 100), "192,0,0");
  EXPECT_EQ(Fill(s, 100, 100), "0,255,0");
  // Beyond the maximum the end colour holds; the scale is not extrapolated.
  EXPECT_EQ(Fill(s, 135, 100), "0,255,0");
}

TEST(FillColour, CharactersLeftScale) {
  const Scale s = CounterScale();
  EXPECT_EQ(Fill(s, 0, 1200), "0,255,0");
  // A quarter lies between two equal greens, so blending them must not shift the colour.
  EXPECT_EQ(Fill(s, 300, 1200), "0,255,0");
  EXPECT_EQ(Fill(s, 600, 1200), "0,255,0");
  EXPECT_EQ(Fill(s, 900, 1200), "255,192,0");  // three quarters
  EXPECT_EQ(Fill(s, 1200, 1200), "255,0,0");
  EXPECT_EQ(Fill(s, 5000, 1200), "255,0,0");
}

TEST(FillColour, NoStopsRunsStraightFromStartToEnd) {
  const Scale s{{}, wxColour(0, 255, 0), wxColour(255, 0, 0)};
  // Both channels come to 127.5 and are cut to 127, not rounded.
  EXPECT_EQ(Fill(s, 1, 2), "127,127,0");
}

// At 501 of 1000 the position is 0.002 of the way from 0.5 to 1. From the newer stop that gives
// 200 * 0.998 = 199.6, cut to 199; the older stop would give 9.
TEST(FillColour, NewerStopAtTheSamePositionIsTheLowerEndAboveIt) {
  Scale s{{}, wxColour(0, 0, 0), wxColour(0, 0, 0)};
  InsertColourStop(s.stops, {0.5f, wxColour(10, 10, 10)});
  InsertColourStop(s.stops, {0.5f, wxColour(200, 200, 200)});
  // A stop at a position already taken is added, not swapped for the old one.
  ASSERT_EQ(s.stops.size(), 2u);
  EXPECT_EQ(Rgb(s.stops[0].colour), "10,10,10");  // older first
  // Just above 0.5: the lower end is the newer stop, the upper end the end colour.
  EXPECT_EQ(Fill(s, 501, 1000), "199,199,199");
}

TEST(FillWidth, IsProportionalAndClamped) {
  // Fractions are cut off: 101 * 1 / 3 gives 33. A maximum of zero or less gives no fill. In the
  // last case, 400 * 2000000000 is far beyond 32 bits, yet the result must still be 380.
  const struct {
    int width, value, maximum, fill;
  } cases[] = {{100, 0, 50, 0},   {100, 25, 50, 50},  {100, 60, 50, 100}, {101, 1, 3, 33},
               {100, 5, -1, 0},   {100, 5, 0, 0},     {400, 2000000000, 2100000000, 380}};
  for (const auto& c : cases) {
    EXPECT_EQ(FillWidth(c.width, c.value, c.maximum), c.fill) << c.width << " " << c.value << "/" << c.maximum;
  }
}

TEST(GroupedNumber, GroupsDigitsInThrees) {
  // The tests run in the C.UTF-8 locale, which has no separator of its own.
  const struct {
    // The smallest long long is written as a subtraction because its digits alone do not fit the
    // type. It is also the one value whose sign cannot be flipped within that type.
    long long number;
    const char* text;
  } cases[] = {{0, "0"},           {7, "7"},           {999, "999"},       {1000, "1,000"},
               {115182, "115,182"}, {-6, "-6"},         {-1234, "-1,234"},  {2147483647, "2,147,483,647"},
               {-9223372036854775807LL - 1, "-9,223,372,036,854,775,808"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.number), c.text) << c.number;
}

TEST(BarCaption, ShowsTextOrUnknownOrValueOfMaximum) {
  EXPECT_EQ(BarCaption("", 77, 115182, "bytes"), "77 of 115,182 bytes");
  // The figures are shown as they are: a value over the maximum is not clamped, unlike the fill.
  EXPECT_EQ(BarCaption("", 1300, 1200, "bytes"), "1,300 of 1,200 bytes");
  EXPECT_EQ(BarCaption("", 0, 5, "characters"), "0 of 5 characters");
  EXPECT_EQ(BarCaption("", -3, 10, "bytes"), "-3 of 10 bytes");
  // Without a positive maximum there is no "of" to show, so the value is dropped too.
  EXPECT_EQ(BarCaption("", 5, 0, "bytes"), "unknown size");
  EXPECT_EQ(BarCaption("", 5, -1, "bytes"), "unknown size");
  EXPECT_EQ(BarCaption("Weak", 30, 100, "characters"), "Weak");
  // A given text wins even over an unknown maximum.
  EXPECT_EQ(BarCaption("Weak", 30, -1, "characters"), "Weak");
}

TEST(BarTooltip, CountsWhatIsLeftIncludingNegativeFigures) {
  EXPECT_EQ(BarTooltip(1000, 1200, "characters"), "200 of 1,200 characters left");
  EXPECT_EQ(BarTooltip(0, 100, "characters"), "100 of 100 characters left");
  EXPECT_EQ(BarTooltip(130, 100, "characters"), "-30 of 100 characters left");
  // The figure is simply maximum minus value, here -1 - 5 = -6. Unlike the caption, the tooltip
  // has no special wording for an unknown maximum.
  EXPECT_EQ(BarTooltip(5, -1, "characters"), "-6 of -1 characters left");
  EXPECT_EQ(BarTooltip(77, 115182, "bytes"), "115,105 of 115,182 bytes left");
}

// The caption over a fill: black or white, whichever contrasts more.
TEST(LevelScale, ContrastingTextColourIsBlackOnLightFillsAndWhiteOnDarkOnes) {
  // Full red and the darker (192,0,0) lie on opposite sides of the switch: by the same measure the
  // darker one has about 3.2 against black and 6.5 against white.
  const struct {
    wxColour fill;
    const char* text;
  } cases[] = {
      {wxColour(0, 255, 0), "0,0,0"},      {wxColour(255, 255, 0), "0,0,0"}, {wxColour(255, 192, 0), "0,0,0"},
      {wxColour(255, 255, 255), "0,0,0"},  {wxColour(128, 255, 0), "0,0,0"}, {wxColour(192, 0, 0), "255,255,255"},
      {wxColour(0, 0, 0), "255,255,255"},  {wxColour(0, 0, 160), "255,255,255"},
      {wxColour(255, 0, 0), "0,0,0"},  // red: 5.3 against black, 4.0 against white
  };
  for (const auto& c : cases) EXPECT_EQ(Rgb(ContrastingTextColour(c.fill)), c.text) << Rgb(c.fill);
}

}  // namespace
}  // namespace lumenkeep::ui
