/*
 * Exercises reading, writing, presence checks and tree removal on real files, and the path helpers
 * on plain strings. The file tests lay out a temporary folder, pass the call a backslash path
 * built by at(), then look at the disk through std::filesystem, read_bytes and entries_of, so the
 * code under test does not vouch for itself. Refused calls are checked twice: for the result, and
 * in most cases for what is still on disk.
 */
#include "textops/files.h"

#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace textops {
namespace {

using namespace std::string_literals;
using testing_support::entries_of;
using testing_support::read_bytes;
namespace fs = std::filesystem;

using FilesTest = testing_support::TempDirTest;

TEST(ProgramDirectory, IsTheExecutablesFolderWithoutTrailingBackslash) {
  const Text dir = program_directory();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '\\');
  EXPECT_EQ(program_directory(), dir);
  // The test program itself lies in that folder.
  EXPECT_TRUE(file_present(text_join({dir, "\\", "core_tests"})) ||
              file_present(text_join({dir, "\\", "core_tests.exe"})));
}

// The cut must go by characters, not bytes. In the last case the final 0x5C belongs to a two-byte
// character, so the backslash before that character is the one that counts and the result is C:\a.
TEST(DirectoryOf, CutsAtTheLastRealBackslash) {
  struct {
    std::string path, want;
  } cases[] = {
      {"C:\\host\\tarnwick.exe", "C:\\host"},  {"C:\\tarnwick.exe", "C:"}, {"tarnwick.exe", ""},
      {"C:\\\x81\x5C\\t.exe", "C:\\\x81\x5C"},  // 乗: second byte 0x5C
      {"C:\\a\\\x81\x5Ct.exe", "C:\\a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(detail::directory_of(c.path), c.want);
  }
}

TEST_F(FilesTest, ReadGivesEveryByteOrNothing) {
  // The s suffix keeps the zero byte; a plain literal would end at "a".
  put("bytes.bin", "a\0b\r\n\xB0\xA1"s);
  put("empty", "");
  fs::create_directories(root_ / "dir");
  EXPECT_EQ(file_read_all(at("bytes.bin")), "a\0b\r\n\xB0\xA1"s);
  // An empty file, a folder, a missing file and an empty path give the same empty text, so a
  // caller cannot tell them apart by the result.
  EXPECT_EQ(file_read_all(at("empty")), "");
  EXPECT_EQ(file_read_all(at("dir")), "");
  EXPECT_EQ(file_read_all(at("missing")), "");
  EXPECT_EQ(file_read_all(""), "");
}

TEST_F(FilesTest, WriteReplacesTheWholeFile) {
  // The old content is longer than the new, so a write that did not truncate would leave 90 x's
  // behind.
  put("f", std::string(100, 'x'));
  EXPECT_TRUE(file_write_all(at("f"), "0123456789"));
  EXPECT_EQ(read_bytes(root_ / "f"), "0123456789");
  EXPECT_TRUE(file_write_all(at("f"), ""));
  EXPECT_TRUE(fs::exists(root_ / "f"));
  EXPECT_EQ(fs::file_size(root_ / "f"), 0u);
  EXPECT_TRUE(file_write_all(at("new"), "a\0b"s));
  EXPECT_EQ(read_bytes(root_ / "new"), "a\0b"s);
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"f", "new"}));  // no temporary left
}

TEST_F(FilesTest, WriteRefusesWithoutTouchingAnything) {
  EXPECT_FALSE(file_write_all("", "x"));
  // A missing parent folder is an error and is not created along the way.
  EXPECT_FALSE(file_write_all(at("missing\\f"), "x"));
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  fs::create_directories(root_ / "dir");
  EXPECT_FALSE(file_write_all(at("dir"), "x"));
  EXPECT_TRUE(fs::is_directory(root_ / "dir"));
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"dir"}));
}

TEST_F(FilesTest, PresentForFilesAndDirectories) {
  put("f", "x");
  fs::create_directories(root_ / "d");
  EXPECT_TRUE(file_present(at("f")));
  EXPECT_TRUE(file_present(at("d")));
  EXPECT_FALSE(file_present(at("missing")));
  EXPECT_FALSE(file_present(""));
}

TEST_F(FilesTest, RemoveTakesTheWholeTree) {
  put("DATA/SH/a.dat", "a");
  put("DATA/SH/day/b.dat", "b");
  put("DATA/SH/day/deeper/c.dat", "c");
  put("DATA/SZ/keep.dat", "k");
  EXPECT_TRUE(directory_remove(at("DATA\\SH")));
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH"));
  EXPECT_EQ(read_bytes(root_ / "DATA/SZ/keep.dat"), "k");
}

// Removal goes on past what it must leave: a.dat is gone although the call returns false, and sub
// stays because it still holds .hidden.
TEST_F(FilesTest, RemoveLeavesDotEntriesAndTheirFolder) {
  put("DATA/SH/.keep", "k");
  put("DATA/SH/a.dat", "a");
  put("DATA/SH/sub/.hidden/x", "x");
  EXPECT_FALSE(directory_remove(at("DATA\\SH")));
  EXPECT_EQ(entries_of(root_ / "DATA/SH"), (std::vector<std::string>{".keep", "sub"}));
  EXPECT_TRUE(fs::exists(root_ / "DATA/SH/sub/.hidden/x"));
}

TEST_F(FilesTest, RemoveRefusesWhatNamesNoDirectory) {
  put("file", "f");
  EXPECT_FALSE(directory_remove(at("file")));
  EXPECT_EQ(read_bytes(root_ / "file"), "f");
  EXPECT_FALSE(directory_remove(at("missing")));
  // These name nothing or just a drive, with or without leading spaces, and must be refused before
  // any deletion starts.
  for (std::string_view bare : {"", "   ", "C:", "C:\\", "  C:\\"}) {
    SCOPED_TRACE(std::string(bare));
    EXPECT_FALSE(directory_remove(bare));
  }
}

TEST_F(FilesTest, RemoveSkipsLeadingSpaces) {
  put("DATA/SH/a.dat", "a");
  EXPECT_TRUE(directory_remove(text_join({"   ", at("DATA\\SH")})));
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH"));
}

TEST(RemovablePath, RefusesBareDrivesOnly) {
  EXPECT_EQ(detail::removable_path("  C:\\x"), "C:\\x");
  // Two backslashes after the colon are no longer the bare drive form, so this path is passed
  // through unchanged.
  EXPECT_EQ(detail::removable_path("C:\\\\"), "C:\\\\");
  EXPECT_EQ(detail::removable_path("\xB0:"), "\xB0:");  // ':' is a second byte there
  EXPECT_EQ(detail::removable_path("C:"), std::nullopt);
  EXPECT_EQ(detail::removable_path(" C:\\"), std::nullopt);
}

}  // namespace
}  // namespace textops
