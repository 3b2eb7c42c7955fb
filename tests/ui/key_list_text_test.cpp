#include "ui/key_list_text.h"

#include <gtest/gtest.h>

namespace {

TEST(IsKeyListText, CountsNonEmptyLines) {
  const struct {
    const char* text;
    bool passes;
  } cases[] = {
      {"", true},
      {"hello", false},
      {"keys:\n", true},
      {"keys:\nk\nv\n", true},
      {"keys:\nk\n", false},
      {"keys:\nk\n\n", false},
      {"Keys:\nk\nv\n", false},
      {"keys:\n\n\nk\n\n\nv", true},  // runs of line feeds are one separator
      {"keys:\n \nv\n", true},        // a line of spaces is not empty
      {"keys:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsKeyListText(c.text), c.passes) << '"' << c.text << '"';
}

TEST(ParseKeyListText, PairsLinesBlindly) {
  const struct {
    const char* text;
    KeyValueRows rows;
  } cases[] = {
      {"keys:\ncolour\nblue\nsize\nlarge\n", {{"colour", "blue"}, {"size", "large"}}},
      {"keys:\ncolour\nblue", {{"colour", "blue"}}},
      {"keys:\ncolour\nblue\nsize", {{"colour", "blue"}}},
      {"keys:\n\nv\n", {{"", "v"}}},
      {"keys:\nk\n", {{"k", ""}}},
      {"keys:\n", {}},
      {"", {}},
      {"abc\nx", {{"abc", "x"}}},  // shorter than the prefix: used whole
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKeyListText(c.text), c.rows) << '"' << c.text << '"';
  EXPECT_EQ(ParseKeyListText("XXXXXXa\nb\n"), (KeyValueRows{{"a", "b"}}));  // prefix not compared
}

TEST(BuildKeyListText, RoundTripsThroughTheParser) {
  const KeyValueRows rows = {{"colour", "blue"}, {"size", "large"}, {"", ""}, {"dup", "1"}, {"dup", "2"}};
  const wxString text = BuildKeyListText(rows);
  EXPECT_EQ(text, "keys:\ncolour\nblue\nsize\nlarge\n\n\ndup\n1\ndup\n2\n");
  EXPECT_EQ(ParseKeyListText(text), rows);
  EXPECT_EQ(BuildKeyListText({}), "keys:\n");
}

}  // namespace
