// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about_box.h"

#include <wx/generic/aboutdlgg.h>
#include <wx/platinfo.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/versioninfo.h>

#include "lumenkeep/version.h"
#include "ui/app_icon.h"
#include "ui/translations.h"

namespace lumenkeep::ui {

namespace {

// The notice the licence asks programs to show, in the words it suggests.
const char kLicenceNotice[] =
    // TRANSLATORS: the GNU GPL's notice. Keep its meaning exactly: the
    // English text is the one that counts legally.
    wxTRANSLATE("Lumenkeep is free software: you can redistribute it and/or modify it under "
                "the terms of the GNU General Public License as published by the Free "
                "Software Foundation, either version 3 of the License, or (at your option) "
                "any later version.\n\n"
                "Lumenkeep is distributed in the hope that it will be useful, but WITHOUT "
                "ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or "
                "FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License for "
                "more details.\n\n"
                "You should have received a copy of the GNU General Public License along "
                "with Lumenkeep (/usr/share/common-licenses/GPL-3 on Debian). If not, see "
                "<https://www.gnu.org/licenses/>.");

}  // namespace

std::vector<LinkedLibrary> LinkedLibraries() {
  // The toolkits report the versions in use; the others are named only, as
  // the window does not reach them.
  const wxVersionInfo wx = wxGetLibraryVersionInfo();
  const wxPlatformInfo& platform = wxPlatformInfo::Get();
  std::vector<LinkedLibrary> libraries{
      {wxString::Format("wxWidgets %d.%d.%d", wx.GetMajor(), wx.GetMinor(), wx.GetMicro()),
       "wxWindows Library Licence 3.1"},
  };
#ifdef __WXGTK__
  libraries.push_back({wxString::Format("GTK %d.%d.%d", platform.GetToolkitMajorVersion(),
                                        platform.GetToolkitMinorVersion(), platform.GetToolkitMicroVersion()),
                       "GNU LGPL 2.1 or later"});
#else
  // Elsewhere the toolkit is the system's own, not a library shipped with us.
  (void)platform;
#endif
  libraries.push_back({"libpng", "PNG Reference Library License 2"});
  libraries.push_back({"zlib", "zlib License"});
  libraries.push_back({"libsodium", "ISC License"});
  return libraries;
}

wxAboutDialogInfo AboutInfo() {
  wxAboutDialogInfo info;
  info.SetName("Lumenkeep");
  info.SetVersion(kVersion);
  wxString description = _("Hides a password-protected message inside a BMP or PNG picture.") + "\n\n";
  // TRANSLATORS: followed by the libraries in use, one per line.
  description << _("Built on");
  for (const LinkedLibrary& library : LinkedLibraries()) {
    description << "\n" << library.name << " (" << library.licence << ")";
  }
  info.SetDescription(description);
  info.SetCopyright(U8_("Copyright \xC2\xA9 2026 The Lumenkeep developers\n"
                      "Free software under the GNU GPL, version 3 or later"));
  info.SetLicence(wxGetTranslation(kLicenceNotice));
  if (kHomepage[0] != '\0') info.SetWebSite(kHomepage);
  info.SetIcon(AppIcons().GetIcon(64));
  return info;
}

void ShowAbout(wxWindow* parent) {
  // The generic box rather than the desktop's own, which the toolkit shows
  // without waiting: this one is modal like every other dialog of the
  // program, so nothing starts in the window behind it while it is open.
  wxGenericAboutDialog dialog(AboutInfo(), parent);
  dialog.ShowModal();
}

}  // namespace lumenkeep::ui
