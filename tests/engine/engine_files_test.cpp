// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the engine promises about files: loading never runs anything and
// survives hostile input; saving never leaves a half-written carrier.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/files/file_replace.h"
#include "engine/files/testing/temporary_files_for_tests.h"
#include "engine/formats/impexp.h"
#include "tests/support/child_process.h"
#include "tests/support/image_fixtures.h"

namespace lumenkeep {
namespace {

using test::ChildOptions;
using test::PhotoLike;
using test::PngKind;
using test::ReadFileBytes;
using test::RunInChild;
using test::TempDir;

// Each test gets its own folder. Several tests compare the complete listing of dir_ to prove that
// no temporary file stayed behind, so an extra file created there makes them fail.
class EngineFilesTest : public ::testing::Test {
 protected:
  // The default 40 x 40 RGB picture has 4800 samples, which the default layout turns into a
  // capacity of 590 bytes, so a short message cannot fail for lack of room.
  std::string MakePng(const std::string& name, int w = 40, int h = 40) {
    const std::string p = dir_.File(name);
    test::WritePng(p, w, h, PngKind::Rgb, 8, PhotoLike());
    return p;
  }
  TempDir dir_;
};

// Root ignores permission bits, so a test that depends on them has to make its engine call in a
// child with fewer rights.
ChildOptions Unprivileged() {
  ChildOptions o;
  o.unprivileged = true;
  return o;
}

// The limit belongs to the child that gets these options; the test process can go on writing its
// fixtures at full size.
ChildOptions FileSizeLimit(long bytes) {
  ChildOptions o;
  o.fileSizeLimit = bytes;
  return o;
}

void WriteText(const std::string& path, const std::string& text, mode_t mode = 0755) {
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the mode changes and anything can execute it.
  std::ofstream(path) << text;
  ::chmod(path.c_str(), mode);
}

// -------------------------------------------------------------------------
// Loading

TEST_F(EngineFilesTest, LoadingRunsNoConverterAndFetchesNothing) {
  // Every program an image library might hand a file to, planted first on PATH.
  TempDir trap;
  const std::string witness = trap.File("ran");
  // The planted scripts name /bin/sh by its full path, so the fake sh among them is not what runs
  // them.
  for (const char* program : {"convert", "magick", "gm", "curl", "wget", "dcraw", "ffmpeg", "medcon", "sh"}) {
    WriteText(trap.File(program), "#!/bin/sh\ntouch '" + witness + "'\n");
  }
  // The old PATH stays behind the trap folder so that a planted script can still find touch;
  // without it a started program would leave no witness.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (trap.path() + ":" + oldPath).c_str(), 1);

  const std::string gif = dir_.File("a.gif");
  test::WriteFileBytes(gif, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
  const std::string jpg = dir_.File("a.jpg");
  test::WriteFileBytes(jpg, {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0});
  // A run-length compressed BMP: the library's BMP reader would pass it on to a converter.
  const std::string rle = dir_.File("rle.bmp");
  {
    test::WriteBmp(rle, 8, 8, 24, PhotoLike());
    std::vector<uint8_t> bytes = ReadFileBytes(rle);
    // BMP fields are little-endian. The depth at 0x1C was 24, so changing its low byte is enough
    // to make it 8, the depth that belongs to this compression.
    bytes[0x1C] = 8;
    bytes[0x1E] = 1;  // BI_RLE8
    test::WriteFileBytes(rle, bytes);
  }
  // The last three names are not files on disk. The one starting with a bar must be taken as a
  // plain path; run as a command, it would create the witness itself.
  for (const std::string& path : {gif, jpg, rle, std::string("http://localhost:1/x.png"),
                                  std::string("https://localhost:1/x.bmp"), std::string("|touch " + witness)}) {
    auto engine = CreateEngine(path, "pw");
    EXPECT_EQ(engine->Capacity(), StatusLoadFailed) << path;
    EXPECT_EQ(engine->Extract(), StatusLoadFailed) << path;
    EXPECT_EQ(engine->Embed("m"), StatusLoadFailed) << path;
  }
  ::setenv("PATH", oldPath.c_str(), 1);
  // access() returns 0 only if the witness exists, so any other result means that no planted
  // script got as far as touch.
  EXPECT_NE(::access(witness.c_str(), F_OK), 0) << "an outside program was started";
}

TEST_F(EngineFilesTest, HostileFilesAreRefusedWithoutCrashOrHang) {
  const std::string goodPng = MakePng("good.png");
  const auto png = ReadFileBytes(goodPng);
  const std::string goodBmp = dir_.File("good.bmp");
  test::WriteBmp(goodBmp, 40, 40, 24, PhotoLike());
  const auto bmp = ReadFileBytes(goodBmp);

  // Takes the file by value, so the intact original can serve the next case. It does not check
  // bounds: at plus the patch length must lie within the file.
  auto withBytes = [](std::vector<uint8_t> v, std::size_t at, std::vector<uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) v[at + i] = bytes[i];
    return v;
  };
  constexpr char kTruncated[] = "file is truncated";
  constexpr char kDamagedPng[] = "PNG file is damaged";
  // Offset 16 is the PNG width, after the signature, chunk length and chunk type. PNG numbers are
  // big-endian and BMP numbers little-endian, so 60000 (0xEA60) is EA 60 in one and 60 EA in the
  // other. Patching leaves the IHDR checksum stale, yet the size must still be the problem
  // reported. Cutting the last 12 bytes removes exactly the IEND chunk.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* problem;  // what the user is told beside "Failed to load image"
  } cases[] = {
      {"empty.png", {}, "not a BMP or PNG file"},
      {"signature-only.png", std::vector<uint8_t>(png.begin(), png.begin() + 8), kTruncated},
      {"truncated.png", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
       kTruncated},
      {"no-end.png", std::vector<uint8_t>(png.begin(), png.end() - 12), kTruncated},
      // IHDR claiming 60000 x 60000 in a file of a few kilobytes.
      {"huge-claim.png", withBytes(png, 16, {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60}), "image is too large"},
      {"zero-width.png", withBytes(png, 16, {0, 0, 0, 0}), kDamagedPng},
      {"truncated.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + static_cast<long>(bmp.size() / 2)),
       kTruncated},
      {"header-only.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 54), kTruncated},
      {"huge-claim.bmp", withBytes(bmp, 0x12, {0x60, 0xEA, 0, 0, 0x60, 0xEA, 0, 0}), "image is too large"},
      {"negative-width.bmp", withBytes(bmp, 0x12, {0xFF, 0xFF, 0xFF, 0xFF}), "BMP has no valid size"},
      {"odd-depth.bmp", withBytes(bmp, 0x1C, {7, 0}), "BMP bit depth is not supported"},
      {"run-length.bmp", withBytes(withBytes(bmp, 0x1C, {8, 0}), 0x1E, {1, 0, 0, 0}),
       "compressed BMP is not supported"},
      {"huge-palette.bmp", withBytes(withBytes(bmp, 0x1C, {8, 0}), 0x2E, {0xFF, 0xFF, 0xFF, 0x7F}),
       "BMP colour table is damaged"},
      {"unknown-header.bmp", withBytes(bmp, 0x0E, {100, 0, 0, 0}), "BMP header is not supported"},
      {"random.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, kTruncated},
      {"text.png", {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a BMP or PNG file"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_.File(c.name);
    test::WriteFileBytes(path, c.bytes);
    auto engine = CreateEngine(path, "pw");
    EXPECT_EQ(engine->Capacity(), StatusLoadFailed) << c.name;
    // The reason is checked after each operation, because a later failing call must neither clear
    // it nor replace it with a vaguer one.
    EXPECT_EQ(engine->LoadProblem(), c.problem) << c.name;
    EXPECT_EQ(engine->Extract(), StatusLoadFailed) << c.name;
    EXPECT_EQ(engine->LoadProblem(), c.problem) << c.name;
    EXPECT_EQ(engine->Embed("m"), StatusLoadFailed) << c.name;
    EXPECT_EQ(engine->LoadProblem(), c.problem) << c.name;
    // Embed was among the calls above, so this also proves that a refused carrier is not written
    // to.
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.name;
  }
}

TEST_F(EngineFilesTest, LoadProblemNamesMissingFilesAndClearsOnSuccess) {
  auto engine = CreateEngine(dir_.File("missing.png"), "");
  // Creating an engine does not report a missing file; the problem appears once an operation tries
  // to load it.
  EXPECT_EQ(engine->LoadProblem(), "");
  EXPECT_EQ(engine->Capacity(), StatusLoadFailed);
  EXPECT_EQ(engine->LoadProblem(), "no such file");
  EXPECT_EQ(CreateEngine("", "")->Capacity(), StatusLoadFailed);

  const std::string path = MakePng("good.png");
  auto good = CreateEngine(path, "pw");
  ASSERT_EQ(good->Embed("m"), StatusOk);
  EXPECT_EQ(good->LoadProblem(), "");
  // Moving the file away after a successful Embed shows that Extract goes back to the path instead
  // of reusing the picture already in memory.
  ASSERT_EQ(::rename(path.c_str(), dir_.File("moved.png").c_str()), 0);
  EXPECT_EQ(good->Extract(), StatusLoadFailed);
  EXPECT_EQ(good->LoadProblem(), "no such file");
}

TEST_F(EngineFilesTest, FoldersAndPipesAreNotImages) {
  const std::string folder = dir_.File("folder.png");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  auto onFolder = CreateEngine(folder, "");
  EXPECT_EQ(onFolder->Capacity(), StatusLoadFailed);
  EXPECT_EQ(onFolder->LoadProblem(), "is a folder");
  const std::string fifo = dir_.File("pipe.png");
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  auto onFifo = CreateEngine(fifo, "");
  EXPECT_EQ(onFifo->Capacity(), StatusLoadFailed);  // must not block
  EXPECT_EQ(onFifo->LoadProblem(), "not a regular file");
  EXPECT_EQ(CreateEngine(fifo, "")->Embed("m"), StatusLoadFailed);
}

// -------------------------------------------------------------------------
// Saving

TEST_F(EngineFilesTest, ReadOnlyFileIsRefusedAndUntouched) {
  const std::string path = MakePng("c.png");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // In a writable folder a rename over the file would succeed whatever the file's own mode, so the
  // refusal has to come from looking at the file itself.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);  // the folder is writable; the file is not
  const auto before = ReadFileBytes(path);
  // An exit status holds only 0 to 255, so the negative code is negated for the trip: -5 travels
  // as 5.
  const int status = RunInChild(Unprivileged(), [&] { return -CreateEngine(path, "pw")->Embed("m"); });
  EXPECT_EQ(status, -StatusSaveFailed);
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"c.png"});
}

TEST_F(EngineFilesTest, ReadOnlyFolderWithWritableFileIsSavedInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody, for whom the folder is read-only";
  const std::string path = MakePng("c.png");
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);  // the file is writable; the folder is not
  // Without write permission on the folder, no temporary can be created beside the file and no
  // rename can take place, which leaves writing into the existing file.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  TempDir cache;
  // The child needs a cache folder it can write to, and TempDir made this one for the current
  // user. Changing the owner is another step that needs root.
  ASSERT_EQ(::chown(cache.path().c_str(), test::kNobodyUid, test::kNogroupGid), 0);
  const int status = RunInChild(Unprivileged(), [&] {
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    // Not negated here, since success is the positive code 1.
    return CreateEngine(path, "pw")->Embed("m");
  });
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(status, StatusOk);
  auto reader = CreateEngine(path, "pw");
  ASSERT_EQ(reader->Extract(), StatusOk);
  EXPECT_EQ(reader->Message(), "m");
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"c.png"});
  // The save created its own folder below the cache directory and left nothing else beside it.
  EXPECT_EQ(cache.Entries(), std::vector<std::string>{"lumenkeep"});
}

TEST_F(EngineFilesTest, FullDiskLeavesTheOriginalAndNoTemporaryFile) {
  const std::string path = MakePng("c.png", 200, 200);
  const auto before = ReadFileBytes(path);
  // Room for less than the new file: the write fails partway, as on a full disk.
  const int status = RunInChild(FileSizeLimit(static_cast<long>(before.size() / 3)),
                                [&] { return -CreateEngine(path, "pw")->Embed("m"); });
  EXPECT_EQ(status, -StatusSaveFailed);
  EXPECT_EQ(ReadFileBytes(path), before);
  // The partly written temporary has to be removed by the failing save itself.
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"c.png"});
}

TEST_F(EngineFilesTest, ReplacementKeepsPermissionBits) {
  const std::string path = MakePng("c.png");
  // A replacement is a new file with a mode of its own. 0640 differs from the common defaults 0644
  // and 0600, so it survives only if it is carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(CreateEngine(path, "pw")->Embed("m"), StatusOk);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(EngineFilesTest, SymbolicLinkUpdatesItsTargetAndStaysALink) {
  const std::string target = MakePng("target.png");
  const std::string link = dir_.File("link.png");
  // The link text is relative, so it resolves against the link's folder and not the working
  // directory.
  ASSERT_EQ(::symlink("target.png", link.c_str()), 0);
  ASSERT_EQ(CreateEngine(link, "pw")->Embed("through the link"), StatusOk);
  struct stat st;
  // lstat looks at the link itself. A rename onto the link's name would have turned it into a
  // regular file while the target kept its old contents.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  auto reader = CreateEngine(target, "pw");
  ASSERT_EQ(reader->Extract(), StatusOk);
  EXPECT_EQ(reader->Message(), "through the link");
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"link.png", "target.png"}));
}

TEST(ReplaceFile, FailedWriterLeavesTargetAndNoTemporary) {
  TempDir dir;
  const std::string path = dir.File("f");
  test::WriteFileBytes(path, {1, 2, 3});
  // The writer's return value decides: bytes have already gone out, but false must discard them
  // and keep the target.
  EXPECT_FALSE(ReplaceFile(path, [](std::FILE* f) { std::fputs("partial", f); return false; }));
  EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f"});
}

TEST(ReplaceFile, CreatesANewFileAndRefusesMissingFoldersAndDanglingLinks) {
  TempDir dir;
  EXPECT_TRUE(ReplaceFile(dir.File("new"), [](std::FILE* f) { return std::fputs("x", f) >= 0; }));
  EXPECT_EQ(ReadFileBytes(dir.File("new")), (std::vector<uint8_t>{'x'}));
  // This writer and the next report success, so the failure has to come from ReplaceFile's own
  // handling of the path.
  EXPECT_FALSE(ReplaceFile(dir.File("no/such/folder/f"), [](std::FILE*) { return true; }));
  ASSERT_EQ(::symlink("nowhere", dir.File("dangling").c_str()), 0);
  EXPECT_FALSE(ReplaceFile(dir.File("dangling"), [](std::FILE*) { return true; }));
  // The kill test below relies on this name pattern to tell an abandoned temporary from a stray
  // file.
  EXPECT_TRUE(test_seams::IsSaveTemporaryName(".new.lumenkeep-tmp-Ab12Cd"));
  EXPECT_FALSE(test_seams::IsSaveTemporaryName("new"));
}

}  // namespace
}  // namespace lumenkeep

namespace lumenkeep {
namespace {

// -------------------------------------------------------------------------
// Faults in the middle of saving

TEST(FaultInjection, KilledMidEmbedLeavesTheOriginalOrTheWholeReplacement) {
  TempDir dir;
  const std::string path = dir.File("c.bmp");
  // 1500 x 1500 pixels of 3 bytes make 6.75 MB, which gives the kills below a chance to land in
  // the middle of the work.
  test::WriteBmp(path, 1500, 1500, 24, PhotoLike());
  const auto original = ReadFileBytes(path);
  const std::string message = "written while being killed";
  {
    // Hiding is deterministic, so a copy treated with the same password and message yields the
    // exact bytes a completed save must produce.
    const std::string copy = dir.File("expected.bmp");
    test::WriteFileBytes(copy, original);
    ASSERT_EQ(CreateEngine(copy, "pw")->Embed(message), StatusOk);
  }
  const auto replaced = ReadFileBytes(dir.File("expected.bmp"));
  ::unlink(dir.File("expected.bmp").c_str());

  // These counts are only recorded, not asserted, because which side of the rename a delay falls
  // on depends on the machine.
  int sawOriginal = 0, sawReplaced = 0;
  for (int delayMs : {0, 1, 3, 6, 10, 20, 35, 60, 100, 160, 250}) {
    // The previous round ended with a completed Embed, so the carrier has to be reset before the
    // next kill.
    test::WriteFileBytes(path, original);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CreateEngine(path, "pw")->Embed(message);
      // _exit skips destructors and exit handlers; a normal return would let the child delete the
      // parent's TempDir and carry on with the test run.
      _exit(0);
    }
    ::usleep(static_cast<useconds_t>(delayMs) * 1000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    // waitpid has returned by now, so the child can no longer change the file while it is being
    // read.
    const auto now = ReadFileBytes(path);
    ASSERT_TRUE(now == original || now == replaced) << "half-written carrier after " << delayMs << " ms";
    (now == original ? sawOriginal : sawReplaced)++;
    // SIGKILL cannot be caught, so the child had no chance to clean up; an abandoned temporary is
    // accepted here, but only under the expected name.
    for (const std::string& name : dir.Entries()) {
      EXPECT_TRUE(name == "c.bmp" || test_seams::IsSaveTemporaryName(name)) << name;
    }
    // The next run is not disturbed by what the killed one left.
    ASSERT_EQ(CreateEngine(path, "pw")->Embed(message), StatusOk);
    auto reader = CreateEngine(path, "pw");
    ASSERT_EQ(reader->Extract(), StatusOk);
    EXPECT_EQ(reader->Message(), message);
  }
  ::testing::Test::RecordProperty("killed_before_rename", sawOriginal);
  ::testing::Test::RecordProperty("killed_after_rename", sawReplaced);
}

TEST(FaultInjection, FolderThatVanishesWhileWritingFailsCleanly) {
  TempDir dir;
  const std::string folder = dir.File("album");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/c.png";
  test::WriteFileBytes(path, {1, 2, 3});
  // On POSIX an open file stays writable after its name is gone, so the writer itself succeeds and
  // returns true. The loss of the folder can only show in the steps that follow it.
  const bool replaced = ReplaceFile(path, [&](std::FILE* f) {
    std::fputs("new contents", f);
    return std::system(("rm -rf '" + folder + "'").c_str()) == 0;
  });
  EXPECT_FALSE(replaced);
  // The failed call must not bring the folder back or leave its data elsewhere in the parent.
  EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace lumenkeep
