#include "ui/app_icon.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include "data/icons/app_icon_images.h"

wxIconBundle AppIcons() {
  // The toolkit decodes PNG only once its handler is registered.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);

  wxIconBundle icons;
  for (std::size_t i = 0; i < lumenkeep::kAppIconImageCount; ++i) {
    const lumenkeep::AppIconImage& image = lumenkeep::kAppIconImages[i];
    wxMemoryInputStream png(image.png, image.length);
    icons.AddIcon(png, wxBITMAP_TYPE_PNG);
  }
  return icons;
}
