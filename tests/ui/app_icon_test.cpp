// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The application icon: each drawn size decodes to the picture with the
// keyhole, and the main window hands all of them to the window manager.

#include <cstdlib>
#include <iterator>

#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include "tests/ui/frame_fixture.h"
#include "ui/app_icon.h"

namespace lumenkeep::test {
namespace {

const int kDrawnSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

wxImage IconImage(const wxIconBundle& icons, int size) {
  const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
  if (!icon.IsOk()) return wxImage();
  return wxBitmap(icon).ConvertToImage();
}

// Within a few steps per channel: the renderer's anti-aliasing may differ
// slightly between versions.
::testing::AssertionResult PixelIs(const wxImage& image, int x, int y, const wxColour& colour, int alpha = 255) {
  const int tolerance = 12;
  const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
  const int a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
  const bool close = std::abs(a - alpha) <= tolerance &&
                     (alpha == 0 || (std::abs(r - colour.Red()) <= tolerance &&
                                     std::abs(g - colour.Green()) <= tolerance &&
                                     std::abs(b - colour.Blue()) <= tolerance));
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is rgba(" << r << ", " << g << ", " << b
                                       << ", " << a << ")";
}

TEST(AppIcons, EveryDrawnSizeDecodes) {
  const wxIconBundle icons = ui::AppIcons();
  EXPECT_EQ(icons.GetIconCount(), std::size(kDrawnSizes));
  for (int size : kDrawnSizes) {
    const wxImage image = IconImage(icons, size);
    ASSERT_TRUE(image.IsOk()) << "no icon of " << size << " pixels";
    EXPECT_EQ(image.GetWidth(), size);
    EXPECT_EQ(image.GetHeight(), size);
    EXPECT_TRUE(image.HasAlpha()) << size;
  }
}

TEST(AppIcons, ShowAKeyholeOnASkyWithASun) {
  // Places in the 256-pixel drawing, scaled to each size.
  struct Spot {
    double x, y;
    wxColour colour;
    int alpha;
  };
  const Spot spots[] = {
      {4, 4, wxColour(0, 0, 0), 0},              // outside the rounded frame: see-through
      {60, 60, wxColour(0x5a, 0xa9, 0xe6), 255},  // sky
      {184, 72, wxColour(0xff, 0xd2, 0x3f), 255},  // sun
      {128, 110, wxColour(0x27, 0x32, 0x4d), 255},  // keyhole
  };
  const wxIconBundle icons = ui::AppIcons();
  for (int size : {32, 48, 256}) {
    const wxImage image = IconImage(icons, size);
    ASSERT_TRUE(image.IsOk()) << size;
    for (const Spot& spot : spots) {
      const int x = static_cast<int>(spot.x * size / 256), y = static_cast<int>(spot.y * size / 256);
      EXPECT_TRUE(PixelIs(image, x, y, spot.colour, spot.alpha)) << "at size " << size;
    }
  }
}

TEST_F(FrameTest, WindowCarriesTheApplicationIcons) {
  Open("");
  const wxIconBundle& icons = frame_->GetIcons();
  EXPECT_EQ(icons.GetIconCount(), std::size(kDrawnSizes));
  for (int size : kDrawnSizes) {
    EXPECT_TRUE(icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE).IsOk()) << size;
  }
}

}  // namespace
}  // namespace lumenkeep::test
