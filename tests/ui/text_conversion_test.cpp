#include "ui/text_conversion.h"

#include <gtest/gtest.h>

#include <clocale>

#include "ui/startup_text.h"

namespace {

class InLocale : public ::testing::Test {
 protected:
  void Use(const char* locale) { ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale; }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(InLocale, Utf8TextBecomesItsUtf8Bytes) {
  Use("C.UTF-8");
  const wxString text = wxString::FromUTF8("h\xC3\xA9llo \xE2\x82\xAC");
  const auto bytes = ToLocaleBytes(text);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "h\xC3\xA9llo \xE2\x82\xAC");
  EXPECT_EQ(FromLocaleBytes(*bytes), text);
  EXPECT_EQ(StoredByteCount(text), 10);
  EXPECT_EQ(ToLocaleBytes(wxString()).value_or("x"), "");
}

TEST_F(InLocale, UnrepresentableTextIsRefusedNotEmptied) {
  Use("C");
  const auto bytes = ToLocaleBytes(wxString::FromUTF8("caf\xC3\xA9"));
  EXPECT_FALSE(bytes);
  EXPECT_EQ(ToLocaleBytes("plain").value_or(""), "plain");
}

TEST_F(InLocale, InvalidBytesAreShownAsLatin1) {
  Use("C.UTF-8");
  const std::string bytes("ok \xFF\xFE", 5);
  const wxString text = FromLocaleBytes(bytes);
  EXPECT_EQ(text.length(), 5u);
  EXPECT_EQ(text[3], wxUniChar(0xFF));
  EXPECT_EQ(text[4], wxUniChar(0xFE));
}

TEST(StartupText, JoinsArgumentsWithSingleSpacesAndParsesNothing) {
  char program[] = "lumenkeep";
  char a[] = "my";
  char b[] = "holiday.png";
  char quoted[] = "\"a b.png\"";
  char option[] = "--help";
  char* two[] = {program, a, b, nullptr};
  char* one[] = {program, quoted, nullptr};
  char* none[] = {program, nullptr};
  char* withOption[] = {program, option, b, nullptr};
  EXPECT_EQ(StartupText(3, two), "my holiday.png");
  EXPECT_EQ(StartupText(2, one), "\"a b.png\"");
  EXPECT_EQ(StartupText(1, none), "");
  EXPECT_EQ(StartupText(3, withOption), "--help holiday.png");
}

}  // namespace
