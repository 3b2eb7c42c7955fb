// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/app_icon.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "data/icons/app_icon_images.h"

namespace lumenkeep::ui {

wxIconBundle AppIcons() {
  // The toolkit decodes PNG only once its handler is registered.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);

  wxIconBundle icons;
  for (std::size_t i = 0; i < kAppIconImageCount; ++i) {
    const AppIconImage& image = kAppIconImages[i];
    wxMemoryInputStream png(image.png, image.length);
    icons.AddIcon(png, wxBITMAP_TYPE_PNG);
  }
  return icons;
}

}  // namespace lumenkeep::ui
