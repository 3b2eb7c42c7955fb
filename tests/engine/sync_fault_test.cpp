// A disk that reports an error when asked to make a save durable: the save
// must fail, and whatever it leaves must be the old file or the complete new
// one. The program's own fsync replaces the system's here, so that errors can
// be injected at each step; it has its own test program for that reason.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/files/file_replace.h"
#include "engine/formats/impexp.h"
#include "tests/support/image_fixtures.h"

namespace {

bool g_failFolders = false;
int g_failFileSync = 0;  // fail the n-th sync of a regular file (0: none)
int g_fileSyncs = 0;

}  // namespace

extern "C" int fsync(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode) && g_failFolders) {
      errno = EIO;
      return -1;
    }
    if (S_ISREG(st.st_mode) && ++g_fileSyncs == g_failFileSync) {
      errno = EIO;
      return -1;
    }
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace lumenkeep {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool WriteNew(std::FILE* f) { return std::fputs("new contents", f) >= 0; }

TEST(SyncFaults, EveryFailedSyncFailsTheSaveAndLeavesOldOrWholeNew) {
  enum class Afterwards { Old, New, Absent };
  const struct {
    const char* what;
    bool exists;
    bool hardLinked;  // saved in place
    bool failFolders;
    int failFileSync;
    Afterwards file;
    std::vector<std::string> leftovers;  // marker of each file left beside it
  } cases[] = {
      {"new file, folder", false, false, true, 0, Afterwards::New, {}},
      {"new file, the file", false, false, false, 1, Afterwards::Absent, {}},
      {"replace, folder after the rename", true, false, true, 0, Afterwards::New, {}},
      {"replace, the new file", true, false, false, 1, Afterwards::Old, {}},
      {"in place, folder of the copy", true, true, true, 0, Afterwards::Old, {}},
      {"in place, the copy", true, true, false, 1, Afterwards::Old, {}},
      // The file was overwritten but may not be on disk: the copy stays.
      {"in place, the file", true, true, false, 2, Afterwards::New, {".lumenkeep-new-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("f");
    std::vector<std::string> expected;
    if (c.exists) {
      WriteFileBytes(path, Bytes("old contents"));
      expected.push_back("f");
    }
    if (c.hardLinked) {
      ASSERT_EQ(::link(path.c_str(), dir.File("g").c_str()), 0);
      expected.push_back("g");
    }
    if (c.file != Afterwards::Absent && !c.exists) expected.push_back("f");
    g_failFolders = c.failFolders;
    g_failFileSync = c.failFileSync;
    g_fileSyncs = 0;
    const bool saved = ReplaceFile(path, WriteNew);
    g_failFolders = false;
    g_failFileSync = 0;

    EXPECT_FALSE(saved);
    switch (c.file) {
      case Afterwards::Old: EXPECT_EQ(ReadFileBytes(path), Bytes("old contents")); break;
      case Afterwards::New: EXPECT_EQ(ReadFileBytes(path), Bytes("new contents")); break;
      case Afterwards::Absent: EXPECT_NE(::access(path.c_str(), F_OK), 0); break;
    }
    std::vector<std::string> entries = dir.Entries();
    for (const std::string& marker : c.leftovers) {
      const auto kept = std::find_if(entries.begin(), entries.end(), [&](const std::string& name) {
        return name.find(marker) != std::string::npos;
      });
      ASSERT_NE(kept, entries.end()) << "no kept copy";
      EXPECT_EQ(ReadFileBytes(dir.File(*kept)), Bytes("new contents")) << "the kept copy is not whole";
      entries.erase(kept);
    }
    EXPECT_EQ(entries, expected);

    // Once the disk works again, the next save succeeds and tidies up.
    EXPECT_TRUE(ReplaceFile(path, WriteNew));
    EXPECT_EQ(ReadFileBytes(path), Bytes("new contents"));
    if (c.file == Afterwards::Absent) expected.push_back("f");
    EXPECT_EQ(dir.Entries(), expected);
  }
}

TEST(SyncFaults, EngineReportsAFolderThatCannotBeSyncedAsAFailedSave) {
  TempDir dir;
  const std::string path = dir.File("c.png");
  test::WritePng(path, 40, 40, test::PngKind::Rgb, 8, test::PhotoLike());
  g_failFolders = true;
  const StatusCode status = CreateEngine(path, "pw")->Embed("m");
  g_failFolders = false;
  EXPECT_EQ(status, StatusSaveFailed);
}

}  // namespace
}  // namespace lumenkeep
