// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/translations.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <optional>

#include "base/kept_copy_text.h"

#include "ui/text_conversion.h"

namespace lumenkeep::ui {

const char kTranslationDomain[] = "lumenkeep";

namespace {

// The program's translations from now on, in `language` (a wxLanguage or a
// name), from our catalog and the toolkit's; where one is missing, the texts
// stay English.
template <typename Language>
void Install(Language language) {
  wxTranslations* translations = new wxTranslations;
  // wxTranslations::Set owns it from here on.
  wxTranslations::Set(translations);
  translations->SetLanguage(language);
  translations->AddStdCatalog();
  translations->AddCatalog(kTranslationDomain);
}

}  // namespace

void UseUserLanguage() {
  wxString variable;
  if (wxGetEnv("LUMENKEEP_LOCALEDIR", &variable) && !variable.empty()) {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(variable);
  }
  // The Windows program keeps its catalogs beside itself; in the build tree
  // they are one folder above the program's.
  const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath() + "/locale");
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(program.GetPath() + "/../locale");
#ifdef LUMENKEEP_LOCALEDIR
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(LUMENKEEP_LOCALEDIR);
#endif
  Install(wxLANGUAGE_DEFAULT);
}

void UseLanguage(const wxString& folder, const wxString& language) {
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
  Install(language);
}

wxString TranslatedEngineText(const std::string& text) {
  // The empty text's translation is the catalog's header.
  if (text.empty()) return wxString();
  // A failed save that kept the new file is told in parts, around its path.
  if (const std::optional<KeptCopyText> failure = ParseKeptCopyText(text)) {
    const wxString kept = wxGetTranslation(kSavePartlyOverwritten) + "; " +
                          wxString::Format(wxGetTranslation(kSaveKeptAs), FromLocaleBytes(failure->keptCopy).str());
    return failure->problem.empty() ? kept : TranslatedEngineText(failure->problem) + "; " + kept;
  }
  return wxGetTranslation(FromLocaleBytes(text).str());
}

}  // namespace lumenkeep::ui
