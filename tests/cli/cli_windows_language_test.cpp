// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// lumenkeep-cli.exe in the user's language: the build's own catalogs, found
// through LUMENKEEP_LOCALEDIR or in locale\ beside the program, and English
// byte for byte where there is no catalog for the language asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/support/child_process.h"

namespace lumenkeep {
namespace {

using test::CommandResult;

// The translations of po/LL.po as msgfmt compiles them: no fuzzy entries, no
// untranslated ones, no header; (entries with a context or plural forms are
// left out, the checks below need none).
std::map<std::string, std::string> Catalog(const std::string& language) {
  std::ifstream in(std::string(LUMENKEEP_PO_DIR) + "/" + language + ".po");
  std::map<std::string, std::string> catalog;
  std::string msgid, msgstr, line;
  std::string* current = nullptr;
  bool fuzzy = false, skip = false;
  auto finish = [&] {
    if (!fuzzy && !skip && !msgid.empty() && !msgstr.empty()) catalog[msgid] = msgstr;
    msgid.clear();
    msgstr.clear();
    current = nullptr;
    fuzzy = skip = false;
  };
  // The text of a quoted PO string, its escapes undone.
  auto unquote = [](const std::string& quoted) {
    std::string text;
    const std::size_t open = quoted.find('"'), close = quoted.rfind('"');
    for (std::size_t i = open + 1; i < close; ++i) {
      if (quoted[i] != '\\') {
        text += quoted[i];
        continue;
      }
      const char c = quoted[++i];
      text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return text;
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      finish();
    } else if (line.rfind("#,", 0) == 0) {
      fuzzy = line.find("fuzzy") != std::string::npos;
    } else if (line.rfind("msgctxt", 0) == 0 || line.rfind("msgid_plural", 0) == 0) {
      skip = true;
    } else if (line.rfind("msgid ", 0) == 0) {
      current = &msgid;
      msgid = unquote(line);
    } else if (line.rfind("msgstr ", 0) == 0) {
      current = &msgstr;
      msgstr = unquote(line);
    } else if (line[0] == '"' && current != nullptr) {
      *current += unquote(line);
    }
  }
  finish();
  return catalog;
}

// `english` with every text of the catalog in it replaced by its translation,
// the longest first (so that a paragraph wins over a word of it).
std::string TranslatedBy(const std::map<std::string, std::string>& catalog, std::string english) {
  std::vector<std::pair<std::string, std::string>> entries(catalog.begin(), catalog.end());
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  std::string translated;
  for (std::size_t at = 0; at < english.size();) {
    bool found = false;
    for (const auto& [msgid, msgstr] : entries) {
      if (english.compare(at, msgid.size(), msgid) == 0) {
        translated += msgstr;
        at += msgid.size();
        found = true;
        break;
      }
    }
    if (!found) translated += english[at++];
  }
  return translated;
}

const char kNoCommand[] = "no command given";

class CliWindowsLanguage : public test::CliFixture {
 protected:
  // The tool in LANGUAGE `language` with the catalogs of `localeDir` (none:
  // the variable is set but empty, which is as if it were not).
  CommandResult In(const std::string& language, const std::string& localeDir, std::vector<std::string> args,
                   const std::string& program = LUMENKEEP_CLI_PATH) {
    return Cli(std::move(args), "", {"LANGUAGE=" + language, "LUMENKEEP_LOCALEDIR=" + localeDir}, {}, program);
  }
};

TEST_F(CliWindowsLanguage, HelpAndErrorsComeOutInTheCatalogsWords) {
  const CommandResult englishHelp = In("en", LUMENKEEP_BUILD_LOCALEDIR, {"--help"});
  const CommandResult englishError = In("en", LUMENKEEP_BUILD_LOCALEDIR, {});
  ASSERT_EQ(englishHelp.exitCode, 0) << englishHelp.err;
  ASSERT_NE(englishError.err.find(kNoCommand), std::string::npos) << englishError.err;
  for (const std::string language : {"de", "fr"}) {
    SCOPED_TRACE(language);
    const std::map<std::string, std::string> catalog = Catalog(language);
    ASSERT_EQ(catalog.count(kNoCommand), 1u) << "the catalog lacks the error";

    const CommandResult help = In(language, LUMENKEEP_BUILD_LOCALEDIR, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out, englishHelp.out);
    EXPECT_EQ(help.out, TranslatedBy(catalog, englishHelp.out));

    const CommandResult error = In(language, LUMENKEEP_BUILD_LOCALEDIR, {});
    EXPECT_EQ(error.exitCode, englishError.exitCode);
    EXPECT_NE(error.err.find(catalog.at(kNoCommand)), std::string::npos) << error.err;
    EXPECT_EQ(error.err.find(kNoCommand), std::string::npos) << error.err;
  }
}

TEST_F(CliWindowsLanguage, StaysEnglishWithoutACatalogForTheLanguage) {
  // The English the program is written in, which no catalog can touch.
  const std::string noCatalogs = dir_.File("no catalogs");
  std::filesystem::create_directory(std::filesystem::u8path(noCatalogs));
  const CommandResult writtenHelp = In("de", noCatalogs, {"--help"});
  const CommandResult writtenError = In("de", noCatalogs, {});
  ASSERT_NE(writtenError.err.find(kNoCommand), std::string::npos) << writtenError.err;
  ASSERT_NE(writtenHelp.out.find("Usage:"), std::string::npos) << writtenHelp.out;
  const struct {
    const char* what;
    std::string language, localeDir;
  } cases[] = {
      {"English asked for", "en", LUMENKEEP_BUILD_LOCALEDIR},
      {"a language without a catalog", "tlh", LUMENKEEP_BUILD_LOCALEDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult help = In(c.language, c.localeDir, {"--help"});
    EXPECT_EQ(help.out, writtenHelp.out);
    EXPECT_EQ(help.err, writtenHelp.err);
    const CommandResult error = In(c.language, c.localeDir, {});
    EXPECT_EQ(error.err, writtenError.err);
    EXPECT_EQ(error.exitCode, writtenError.exitCode);
  }
}

TEST_F(CliWindowsLanguage, FindsTheCatalogsBesideTheProgramInAUnicodeFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::u8path(dir_.File(u8"Programme Zürich 東京 🗝"));
  fs::create_directory(folder);
  fs::copy_file(fs::u8path(LUMENKEEP_CLI_PATH), folder / "lumenkeep-cli.exe");
  fs::copy(fs::u8path(LUMENKEEP_BUILD_LOCALEDIR), folder / "locale", fs::copy_options::recursive);
  const std::string program = (folder / "lumenkeep-cli.exe").u8string();

  const std::map<std::string, std::string> catalog = Catalog("de");
  const CommandResult error = In("de", "", {}, program);
  EXPECT_NE(error.err.find(catalog.at(kNoCommand)), std::string::npos) << error.err;

  // The same program without the catalogs beside it speaks English.
  fs::remove_all(folder / "locale");
  const CommandResult english = In("de", "", {}, program);
  EXPECT_NE(english.err.find(kNoCommand), std::string::npos) << english.err;
}

}  // namespace
}  // namespace lumenkeep
