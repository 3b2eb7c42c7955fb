#include "ui/level_scale.h"

#include <gtest/gtest.h>

namespace {

std::string Rgb(const wxColour& c) {
  return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue());
}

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

Scale CounterScale() {
  Scale s{{}, wxColour(0, 255, 0), wxColour(255, 0, 0)};
  InsertColourStop(s.stops, {0.5f, wxColour(0, 255, 0)});
  InsertColourStop(s.stops, {0.75f, wxColour(255, 192, 0)});
  return s;
}

std::string Fill(const Scale& s, int value, int maximum) {
  return Rgb(InterpolateFillColour(s.stops, s.start, s.end, value, maximum));
}

TEST(FillColour, StrengthMeterScale) {
  const Scale s = StrengthScale();
  EXPECT_EQ(Fill(s, 10, 100), "223,0,0");  // halfway from (192,0,0) to (255,0,0), truncated
  EXPECT_EQ(Fill(s, 20, 100), "255,0,0");  // exactly on a stop
  EXPECT_EQ(Fill(s, 30, 100), "255,64,0");
  EXPECT_EQ(Fill(s, 0, 100), "192,0,0");
  EXPECT_EQ(Fill(s, 100, 100), "0,255,0");
  EXPECT_EQ(Fill(s, 135, 100), "0,255,0");
}

TEST(FillColour, CharactersLeftScale) {
  const Scale s = CounterScale();
  EXPECT_EQ(Fill(s, 0, 1200), "0,255,0");
  EXPECT_EQ(Fill(s, 300, 1200), "0,255,0");
  EXPECT_EQ(Fill(s, 600, 1200), "0,255,0");
  EXPECT_EQ(Fill(s, 900, 1200), "255,192,0");  // three quarters
  EXPECT_EQ(Fill(s, 1200, 1200), "255,0,0");
  EXPECT_EQ(Fill(s, 5000, 1200), "255,0,0");
}

TEST(FillColour, NoStopsRunsStraightFromStartToEnd) {
  const Scale s{{}, wxColour(0, 255, 0), wxColour(255, 0, 0)};
  EXPECT_EQ(Fill(s, 1, 2), "127,127,0");
}

TEST(FillColour, NewerStopAtTheSamePositionIsTheLowerEndAboveIt) {
  Scale s{{}, wxColour(0, 0, 0), wxColour(0, 0, 0)};
  InsertColourStop(s.stops, {0.5f, wxColour(10, 10, 10)});
  InsertColourStop(s.stops, {0.5f, wxColour(200, 200, 200)});
  ASSERT_EQ(s.stops.size(), 2u);
  EXPECT_EQ(Rgb(s.stops[0].colour), "10,10,10");  // older first
  // Just above 0.5: the lower end is the newer stop, the upper end the end colour.
  EXPECT_EQ(Fill(s, 501, 1000), "199,199,199");
}

TEST(FillWidth, IsProportionalAndClamped) {
  const struct {
    int width, value, maximum, fill;
  } cases[] = {{100, 0, 50, 0},   {100, 25, 50, 50},  {100, 60, 50, 100}, {101, 1, 3, 33},
               {100, 5, -1, 0},   {100, 5, 0, 0},     {400, 2000000000, 2100000000, 380}};
  for (const auto& c : cases) {
    EXPECT_EQ(FillWidth(c.width, c.value, c.maximum), c.fill) << c.width << " " << c.value << "/" << c.maximum;
  }
}

TEST(BarCaption, ShowsTextOrUnknownOrValueOverMaximum) {
  EXPECT_EQ(BarCaption("", 37, 1200), "37/1200");
  EXPECT_EQ(BarCaption("", 1300, 1200), "1300/1200");
  EXPECT_EQ(BarCaption("", 0, 5), "0/5");
  EXPECT_EQ(BarCaption("", -3, 10), "-3/10");
  EXPECT_EQ(BarCaption("", 5, 0), "unknown size");
  EXPECT_EQ(BarCaption("", 5, -1), "unknown size");
  EXPECT_EQ(BarCaption("Weak", 30, 100), "Weak");
  EXPECT_EQ(BarCaption("Weak", 30, -1), "Weak");
}

TEST(BarTooltip, CountsCharactersLeftIncludingNegativeFigures) {
  EXPECT_EQ(BarTooltip(1000, 1200), "200 of 1200 characters left");
  EXPECT_EQ(BarTooltip(0, 100), "100 of 100 characters left");
  EXPECT_EQ(BarTooltip(130, 100), "-30 of 100 characters left");
  EXPECT_EQ(BarTooltip(5, -1), "-6 of -1 characters left");
}

}  // namespace
