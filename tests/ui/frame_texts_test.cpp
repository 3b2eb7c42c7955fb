// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/frame_texts.h"

#include <gtest/gtest.h>
#include <wx/memconf.h>

#include "ui/window_memory.h"

namespace lumenkeep::ui {
namespace {

// Pins the exact wording of titles, status lines and error details built from an image path, and
// the rules for remembering a window's size and folder. Whole strings are compared, so a changed
// word or punctuation mark fails here. The memory tests write to a config of their own and read it
// back, so they don't depend on each other's order. The dash is decoded explicitly from UTF-8,
// which keeps it independent of the locale.
const wxString kDash = wxString::FromUTF8("\xE2\x80\x93");

TEST(FrameTexts, NameTheImageByItsFileName) {
  const struct {
    const char* path;
    wxString title, hidden, read;
  } cases[] = {
      {"", "Lumenkeep", "Message hidden in ", "Message read from "},
      {"/home/ann/photo.png", "photo.png " + kDash + " Lumenkeep", "Message hidden in photo.png",
       "Message read from photo.png"},
      {"holiday photo.bmp", "holiday photo.bmp " + kDash + " Lumenkeep", "Message hidden in holiday photo.bmp",
       "Message read from holiday photo.bmp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowTitle(c.path), c.title) << c.path;
    // The empty path is checked for its title only, which is then the bare program name without a
    // dash.
    if (c.path[0] == '\0') continue;
    EXPECT_EQ(HiddenStatus(c.path), c.hidden);
    EXPECT_EQ(ReadStatus(c.path), c.read);
  }
}

TEST(FrameTexts, StatusWhileACommandRunsNamesTheImageAndTheFormat) {
  const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
  // The flag picks the verb: false gives "Hiding", true gives "Sealing".
  EXPECT_EQ(HidingStatus("/home/ann/photo.png", false), "Hiding the message in photo.png" + ellipsis);
  EXPECT_EQ(HidingStatus("/home/ann/photo.png", true), "Sealing the message in photo.png" + ellipsis);
  EXPECT_EQ(ReadingStatus("/home/ann/photo.png"), "Reading the message from photo.png" + ellipsis);
  EXPECT_EQ(SealedStatus("/home/ann/photo.png"), "Message sealed in photo.png");
  EXPECT_EQ(SealedOverEarlierStatus("/home/ann/photo.png"),
            "Message sealed in photo.png; the picture held an earlier message and keeps traces of it: a fresh copy "
            "of the original picture hides better");
  EXPECT_EQ(ClosingStatus(), "Closing once this command has finished" + ellipsis);
}

TEST(FrameTexts, ErrorDetailGivesThePathAndTheReasonWhenKnown) {
  EXPECT_EQ(ImageErrorDetail("/tmp/a.png", "no such file"), "/tmp/a.png: no such file");
  // With an empty reason the ": " separator must go too, leaving just the path.
  EXPECT_EQ(ImageErrorDetail("/tmp/a.png", ""), "/tmp/a.png");
}

TEST(WindowMemory, RemembersSizeAndFolder) {
  wxMemoryConfig config;
  // Nothing is stored yet: the size comes back as an empty optional, the folder as an empty
  // string.
  EXPECT_FALSE(RememberedWindowSize(config));
  EXPECT_EQ(RememberedFolder(config), "");
  RememberWindowSize(config, wxSize(640, 480));
  RememberFolder(config, "/home/ann/Pictures");
  // A missing size would turn into the default wxSize here and fail the comparison, instead of an
  // empty optional being dereferenced.
  EXPECT_EQ(RememberedWindowSize(config).value_or(wxSize()), wxSize(640, 480));
  EXPECT_EQ(RememberedFolder(config), "/home/ann/Pictures");
}

TEST(WindowMemory, IgnoresUnusableSizes) {
  // One bad dimension is enough to reject the whole size, be it zero, negative or far too large.
  for (const auto& stored : {wxSize(0, 480), wxSize(640, -5), wxSize(999999, 480)}) {
    // A fresh config for each size keeps one case from affecting the next.
    wxMemoryConfig config;
    RememberWindowSize(config, stored);
    EXPECT_FALSE(RememberedWindowSize(config)) << stored.x << "x" << stored.y;
  }
}

TEST(WindowMemory, SizeOnScreenStaysBetweenMinimumAndScreen) {
  const struct {
    wxSize wanted, minimum, available, result;
  } cases[] = {
      {{560, 400}, {300, 200}, {1280, 760}, {560, 400}},
      {{200, 100}, {300, 200}, {1280, 760}, {300, 200}},    // grown to the minimum
      {{3000, 2000}, {300, 200}, {1280, 760}, {1280, 760}},  // shrunk to the screen
      {{560, 400}, {300, 200}, {250, 150}, {250, 150}},      // a screen smaller than the minimum wins
  };
  // The last case fixes the precedence: 560x400 with a minimum of 300x200 on a 250x150 screen must
  // give 250x150, whereas letting the minimum win would give 300x200.
  for (const auto& c : cases) EXPECT_EQ(SizeOnScreen(c.wanted, c.minimum, c.available), c.result);
}

}  // namespace
}  // namespace lumenkeep::ui
