// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/strength_rating.h"

#include <gtest/gtest.h>

#include <clocale>

namespace lumenkeep::ui {
namespace {

// Checks RatePassword against scores worked out by hand and StrengthLabel against both sides of
// each threshold. Each RatedPassword row pairs an input with its expected score and the sum behind
// it, which gtest prints when the row fails. The scoring tests run under a fixture that first
// switches the process to a UTF-8 locale, because the non-ASCII row depends on it; the label test
// needs no locale.
struct RatedPassword {
  const wchar_t* password;
  int score;
  const char* why;
};

class RatePasswordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
  // The locale is process-wide, so it goes back to C for the tests that follow.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(RatePasswordTest, MatchesHandCountedScores) {
  // In the sums, a run costs 2 * (length - 2) and a sequence 3 * (steps - 2): the ten digits lose
  // 2 * 8 = 16 and, as 9 to 0 is no step, 3 * 6 = 18.
  const RatedPassword cases[] = {
      {L"", 0, "empty"},
      {L"a", 5, "8 - 2 letter - 1 letters only"},
      {L"7", 11, "8 + 4 digit - 1 digits only"},
      {L"abc", 13, "18 - 3 letters only - 2 run; two steps are no sequence"},
      {L"abcd", 13, "24 - 4 - 4 run of 4 - 3 sequence of 3 steps"},
      {L"aaaa", 13, "24 - 4 - 3 repeats - 4 run"},
      {L"1234567890", 76, "120 - 10 - 16 run of 10 - 18 sequence of 8 steps"},
      {L"Aa", 9, "12 - 2 letters only - 1 repeat ignoring case; no run, no step"},
      {L"abab", 13, "24 - 4 - 4 run - 3 back-and-forth sequence of 3 steps"},
      {L"a b", 26, "2*(12 + 3 - 2); the space keeps the run at 2"},
      {L"ab-cd", 34, "2*(20 + 3 - 4) - 4: the dash does not break the run of 4 but breaks the sequence"},
      {L"Aq1Zr8w#", 68, "2*(32 + 4 + 3 - 5); 8 characters of 4 classes: no bonus"},
      {L"Aq1Zr8w#k", 92, "2*(36 + 4 + 3 - 6) + 18 bonus for 9 characters"},
      {L"aaaaaaaa", 21, "48 - 8 letters only - 7 repeats - 12 run of 8"},
      {L"\u00C9\u00E9", 9, "non-ASCII letters classed and lower-cased by the locale, like Aa"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RatePassword(wxString(c.password)), c.score) << c.why;
  }
}

TEST_F(RatePasswordTest, EveryNonEmptyPasswordScoresAboveZero) {
  // Inputs heavy in penalties must still not reach 0, the score StrengthLabel calls Too Short.
  for (const wchar_t* p : {L" ", L"aa", L"zyxwvutsrqponm", L"0000000000000", L"!!!!", L"AAAAAAAAAAAAAAAAAAAA"}) {
    EXPECT_GT(RatePassword(wxString(p)), 0) << wxString(p);
  }
}

TEST(StrengthLabel, UsesTheThresholdsFromTheTop) {
  const struct {
    int score;
    const char* word;
  } cases[] = {{0, "Too Short"}, {1, "Very Weak"},  {20, "Very Weak"}, {21, "Weak"},   {40, "Weak"},
               {41, "Good"},     {60, "Good"},       {61, "Strong"},    {80, "Strong"}, {81, "Very Strong"},
               {500, "Very Strong"}};
  for (const auto& c : cases) EXPECT_EQ(StrengthLabel(c.score), c.word) << c.score;
}

}  // namespace
}  // namespace lumenkeep::ui
