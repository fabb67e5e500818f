/*
 * Exercises the file and directory calls of the platform layer on real files: whole reads and
 * writes, create-new, write check, append, presence, tree size and tree removal. Tests built on
 * FilesTest make their files below root_, pass the call under test a backslash path from at(),
 * then look at the disk through std::filesystem or read_bytes, so a result and its effect are
 * checked apart from each other. Errors are compared as exact codes where one code is promised,
 * and through failure_kind where the kind of failure is what counts. The two tests at DirectoryOf
 * and RemovablePath work on path strings alone and touch no disk.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "support/host_fixture.h"
#include "support/unwritable.h"

namespace platform {
namespace {

using namespace std::string_literals;
using testing_support::entries_of;
using testing_support::kNoError;
using testing_support::read_bytes;
using testing_support::write_bytes;
namespace fs = std::filesystem;

using FilesTest = testing_support::TempDirTest;

TEST(ProgramDirectory, IsTheExecutablesFolderWithoutTrailingBackslash) {
  const Text dir = program_directory();
  // Stops the test here on an empty result, because back() on an empty string is undefined.
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '\\');
  EXPECT_EQ(program_directory(), dir);
  // The test program itself lies in that folder.
  EXPECT_TRUE(file_present(textops::text_join({dir, "\\", "core_tests"})).value_or(false) ||
              file_present(textops::text_join({dir, "\\", "core_tests.exe"})).value_or(false));
}

// A byte 0x5C is a separator unless it is the second byte of a double-byte character. In the last
// case a plain search for the last backslash would stop inside the character and give "C:\a\" plus
// a lone 0x81; the wanted cut is one separator earlier, at "C:\a". A path with no separator gives
// an empty folder, and a file in the drive's root gives "C:" without its backslash.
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

TEST_F(FilesTest, ReadGivesEveryByteOrTheReason) {
  // The s suffix keeps the zero byte inside the string; a plain literal would end at "a" when
  // turned into a std::string.
  put("bytes.bin", "a\0b\r\n\xB0\xA1"s);
  put("empty", "");
  fs::create_directories(root_ / "dir");
  EXPECT_EQ(file_read_all(at("bytes.bin")).value(), "a\0b\r\n\xB0\xA1"s);
  auto empty = file_read_all(at("empty"));
  ASSERT_TRUE(empty.has_value()) << "an empty file is no failure";
  EXPECT_EQ(*empty, "");
  EXPECT_EQ(file_read_all(at("dir")).error(), file_errc::not_a_regular_file);
  EXPECT_EQ(failure_kind(file_read_all(at("missing")).error()), FailureKind::missing);
  // A missing parent folder is reported as the same kind of failure as a missing file.
  EXPECT_EQ(failure_kind(file_read_all(at("missing\\f")).error()), FailureKind::missing);
  EXPECT_EQ(file_read_all("").error(), file_errc::bad_path);
}

TEST_F(FilesTest, WriteReplacesTheWholeFile) {
  // The old content is longer than the new, 100 bytes against 10, so a write that left the old
  // tail in place would show in the comparison.
  put("f", std::string(100, 'x'));
  EXPECT_EQ(file_write_all(at("f"), "0123456789"), kNoError);
  EXPECT_EQ(read_bytes(root_ / "f"), "0123456789");
  // Writing nothing leaves an empty file behind; it does not delete the name.
  EXPECT_EQ(file_write_all(at("f"), ""), kNoError);
  EXPECT_TRUE(fs::exists(root_ / "f"));
  EXPECT_EQ(fs::file_size(root_ / "f"), 0u);
  EXPECT_EQ(file_write_all(at("new"), "a\0b"s), kNoError);
  EXPECT_EQ(read_bytes(root_ / "new"), "a\0b"s);
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"f", "new"}));  // no temporary left
}

TEST_F(FilesTest, WritePiecesInOneGo) {
  put("f", "old");
  // The pieces are joined in order with nothing between them: 2 + 0 + 3 + 1 + 4 bytes make the 10
  // bytes checked below. The zero byte needs its explicit length, since a view made from "\0"
  // alone would be empty.
  const std::string_view pieces[] = {"he", "", "ad|", std::string_view("\0", 1), "tail"};
  EXPECT_EQ(file_write_all(at("f"), pieces), kNoError);
  EXPECT_EQ(read_bytes(root_ / "f"), "head|\0tail"s);
}

TEST_F(FilesTest, WriteRefusesWithoutTouchingAnything) {
  EXPECT_EQ(file_write_all("", "x"), file_errc::bad_path);
  EXPECT_EQ(failure_kind(file_write_all(at("missing\\f"), "x").error), FailureKind::missing);
  // The missing parent folder is not created on the way to the refusal.
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  fs::create_directories(root_ / "dir");
  EXPECT_EQ(file_write_all(at("dir"), "x"), file_errc::not_a_regular_file);
  EXPECT_TRUE(fs::is_directory(root_ / "dir"));
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"dir"}));
}

// The original of a document is written once: a second writer, or one that
// finds a file there by the time it names its own, changes nothing.
// A file too large to compare in one run is compared in ranges side by side:
// a byte changed anywhere is found, and the bytes as seen, in pieces cut
// anywhere, are the file's.
TEST_F(FilesTest, WriteComparesALargeFileByteForByte) {
  const std::size_t size = 24u << 20;
  std::string old(size, '\0');
  // The letters repeat every 23 bytes, a period that does not divide a quarter of the size:
  // 6291456 leaves 13 over. Content compared at the wrong quarter's offset is therefore out of
  // step and differs. The letters run from 'a' to 'w', so the '!' put in below is a real change at
  // any position.
  for (std::size_t i = 0; i < size; ++i) old[i] = static_cast<char>('a' + i % 23);
  write_bytes(root_ / "big", old);
  const std::string_view next[] = {"new"};
  // Cuts at 7 and at 8388615, neither of which is a quarter boundary, so pieces and quarters
  // overlap unevenly. The views point into the caller's string, which must outlive them.
  const auto cut = [&](std::string_view bytes) {
    return std::vector<std::string_view>{bytes.substr(0, 7), bytes.substr(7, size / 3), bytes.substr(7 + size / 3)};
  };
  // Offsets at both sides of the quarter boundaries, at a piece's end and at both ends of the
  // file, where an off-by-one in splitting the work would miss a byte.
  struct {
    const char* what;
    std::vector<std::size_t> changed;
  } cases[] = {
      {"the first byte", {0}},
      {"the last byte of the first quarter", {size / 4 - 1}},
      {"the first byte of the second quarter", {size / 4}},
      {"where a piece ends", {7 + size / 3 - 1}},
      {"the middle", {size / 2}},
      {"the last byte of the third quarter", {size / 4 * 3 - 1}},
      {"the first byte of the last quarter", {size / 4 * 3}},
      {"the last byte", {size - 1}},
      {"one in the last quarter and one in the first", {size - size / 8, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The change is made to the expected bytes, not to the file. The file stays as it was, so the
    // same one serves every case as long as each write is refused.
    std::string seen = old;
    for (const std::size_t at : c.changed) seen[at] = '!';
    const std::vector<std::string_view> pieces = cut(seen);
    // No stamp is given here, in contrast to the append test, so the expectation consists of the
    // bytes alone.
    const ExpectedContent expected{pieces, std::nullopt};
    EXPECT_EQ(file_write_all(at("big"), next, &expected).error, file_errc::changed);
  }
  // Compared inside EXPECT_TRUE, so a failure does not print two strings of 24 MiB.
  EXPECT_TRUE(read_bytes(root_ / "big") == old) << "nothing written over bytes not as seen";
  const std::vector<std::string_view> as_seen = cut(old);
  const ExpectedContent expected{as_seen, std::nullopt};
  EXPECT_EQ(file_write_all(at("big"), next, &expected), kNoError);
  EXPECT_EQ(read_bytes(root_ / "big"), "new");
}

TEST_F(FilesTest, CreateNewNeverReplacesAFile) {
  EXPECT_EQ(file_create_new(at("copy"), "first\0"s), kNoError);
  EXPECT_EQ(read_bytes(root_ / "copy"), "first\0"s);
  // The second call must fail and leave the first content whole, its trailing zero byte included.
  const WriteResult again = file_create_new(at("copy"), "second");
  EXPECT_EQ(again, std::make_error_code(std::errc::file_exists));
  EXPECT_EQ(read_bytes(root_ / "copy"), "first\0"s);
  fs::create_directories(root_ / "dir");
  // A folder holding the name counts as existing too, and gives the same code as a file would.
  EXPECT_EQ(file_create_new(at("dir"), "x"), std::make_error_code(std::errc::file_exists));
  EXPECT_EQ(failure_kind(file_create_new(at("missing\\copy"), "x").error), FailureKind::missing);
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"copy", "dir"}));  // no temporary left
}

TEST_F(FilesTest, WriteCheckTouchesNothingAndTellsWhatAWriteWouldMeet) {
  put("f", "bytes");
  // Taken before the first check and compared at the end, together with the bytes and the folder's
  // entries, to show that none of the checks wrote, touched or created anything.
  const auto before = fs::last_write_time(root_ / "f");
  EXPECT_EQ(file_write_check(at("f")), kNoError);
  EXPECT_EQ(file_write_check(at("new")), kNoError) << "a write would make it";
  EXPECT_EQ(failure_kind(file_write_check(at("missing\\f")).error), FailureKind::missing);
  fs::create_directories(root_ / "dir");
  EXPECT_EQ(file_write_check(at("dir")), file_errc::not_a_regular_file);
  {
    // Lives in its own block, so it is gone before the file is read back below.
    testing_support::Unwritable unwritable(root_ / "f");
    const WriteResult refused = file_write_check(at("f"));
    EXPECT_EQ(failure_kind(refused.error), failure_kind(testing_support::unwritable_error()));
    // The result names the step that failed as well as the error.
    EXPECT_EQ(refused.step, Step::open);
  }
  EXPECT_EQ(read_bytes(root_ / "f"), "bytes");
  EXPECT_EQ(fs::last_write_time(root_ / "f"), before);
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"dir", "f"}));
}

// Copies writing records at once never cut into each other's, and a record
// file shortened by a durable write that expects what it read loses none of
// the records written meanwhile: the shortening fails instead.
TEST_F(FilesTest, AppendAddsWholeRecordsAtTheEnd) {
  // The value returned is the file's length after the append, not the bytes added: 4, then 8. The
  // first call also creates the file.
  EXPECT_EQ(file_append(at("log"), "one\n").value(), 4u);
  EXPECT_EQ(file_append(at("log"), "two\n").value(), 8u);
  EXPECT_EQ(read_bytes(root_ / "log"), "one\ntwo\n");
  EXPECT_EQ(failure_kind(file_append(at("missing\\log"), "x").error()), FailureKind::missing);
  // A record cut by a crash: the next one starts a line of its own.
  write_bytes(root_ / "cut", "one\ntw");
  // The file ends in "tw" without a newline, so one is put in before the record: 6 + 1 + 6 = 13
  // bytes. The cut record stays as a line of its own.
  EXPECT_EQ(file_append(at("cut"), "three\n").value(), 13u);
  EXPECT_EQ(read_bytes(root_ / "cut"), "one\ntw\nthree\n");
  write_bytes(root_ / "empty", "");
  // An empty file has no cut record, so no newline goes in front and the length is 4.
  EXPECT_EQ(file_append(at("empty"), "one\n").value(), 4u);
  EXPECT_EQ(read_bytes(root_ / "empty"), "one\n");
  // Empties the log before the threads start; the lines "one" and "two" would otherwise turn up as
  // extra records in the final count.
  ASSERT_EQ(file_write_all(at("log"), ""), kNoError);

  constexpr int kWriters = 7, kRecords = 40;
  // Counts the writers still at work; the shortening thread runs until it reaches zero.
  std::atomic<int> writing{kWriters};
  // Filled by the shortening thread alone and read after the joins, so it needs no lock.
  std::vector<std::string> dropped;
  std::vector<std::thread> threads;
  threads.reserve(kWriters + 1);
  for (int w = 0; w < kWriters; ++w) {
    // The writer's number is captured by value because the loop goes on changing w; the rest is
    // captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, w] {
      for (int i = 0; i < kRecords; ++i) {
        // Writer and index make each record unique, and the fixed run of 100 'x' makes a cut one
        // recognisable.
        const std::string record = std::to_string(w) + ":" + std::to_string(i) + ":" + std::string(100, 'x') + "\n";
        // However long the others hold the lock: what is checked is that no
        // record is lost or cut, not how soon each gets its turn.
        const auto appended = file_append(at("log"), record, LockWait{std::chrono::minutes(2)});
        EXPECT_TRUE(appended.has_value()) << appended.error().message();
      }
      --writing;
    });
  }
  threads.emplace_back([&] {
    while (writing > 0) {
      FileStamp stamp;
      // A file that grows under the read may be refused as unsteady: the
      // shortening waits for the next look.
      auto bytes = file_read_all(at("log"), &stamp);
      // A failed read, or a log holding no full line yet, just leads to another round.
      if (!bytes) continue;
      const std::size_t first = bytes->find('\n');
      if (first == std::string::npos) continue;
      const std::string_view rest = std::string_view(*bytes).substr(first + 1);
      const std::string_view expected[] = {*bytes};
      // Ties the write to exactly what was read, bytes and stamp. The views point into bytes,
      // which has to stay unchanged until the write returns.
      const ExpectedContent was{expected, stamp};
      const std::string_view pieces[] = {rest};
      // Only a successful write has taken the first line out of the file, so only then is it
      // noted. If a record arrived after the read, the write fails, nothing is noted, and the next
      // round reads the log again.
      if (file_write_all(at("log"), pieces, &was, nullptr, LockWait{std::chrono::minutes(2)}).ok())
        dropped.push_back(bytes->substr(0, first));
    }
  });
  for (std::thread& t : threads) t.join();
  // Dropped lines and lines still in the log together must give the 7 * 40 = 280 records written.
  std::vector<std::string> lines(dropped);
  const std::string all = read_bytes(root_ / "log");
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "a cut record at the end";
    lines.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> want;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kRecords; ++i)
      want.push_back(std::to_string(w) + ":" + std::to_string(i) + ":" + std::string(100, 'x'));
  }
  // set_difference needs both ranges sorted the same way; text order will do, although it does not
  // follow the record numbers.
  std::sort(want.begin(), want.end());
  // set_difference respects repeats: a record both dropped and still in the log occurs twice in
  // lines and once in want, so it lands in extra.
  std::vector<std::string> missing, extra;
  std::set_difference(want.begin(), want.end(), lines.begin(), lines.end(), std::back_inserter(missing));
  std::set_difference(lines.begin(), lines.end(), want.begin(), want.end(), std::back_inserter(extra));
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(extra, std::vector<std::string>{});
}

TEST_F(FilesTest, PresentForFilesAndDirectories) {
  put("f", "x");
  fs::create_directories(root_ / "d");
  EXPECT_TRUE(file_present(at("f")).value());
  EXPECT_TRUE(file_present(at("d")).value());
  EXPECT_FALSE(file_present(at("missing")).value());
  // A missing parent folder is a plain "no", not an error; the empty path below is the one that
  // yields an error.
  EXPECT_FALSE(file_present(at("missing\\below")).value());
  EXPECT_EQ(file_present("").error(), file_errc::bad_path);
}

// A file that another copy is replacing (its new file beside the name, the
// name away for a moment) is there all the same; a stray name that only looks
// like such a file is not.
TEST_F(FilesTest, PresentWhileAnotherCopyReplacesIt) {
  // The name accepted as a new file is a dot, the file's own name, ".tarnwick-" and 12 more
  // characters. The refused ones have 4 characters there, or belong to "g" instead of "f".
  const struct {
    const char* what;
    std::vector<std::string> beside;
    bool present;
  } cases[] = {
      {"the file itself", {"f"}, true},
      {"only another copy's new file", {".f.tarnwick-0123456789ab"}, true},
      {"nothing", {}, false},
      {"a name too short for one", {".f.tarnwick-0123"}, false},
      {"another file's new file", {".g.tarnwick-0123456789ab"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty folder, so names left by the case before cannot count.
    fs::remove_all(root_ / "host");
    fs::create_directories(root_ / "host");
    for (const std::string& name : c.beside) put("host/" + name, "x");
    EXPECT_EQ(file_present_or_replaced(at("host\\f")).value(), c.present);
  }
  EXPECT_FALSE(file_present_or_replaced(at("no-such-folder\\f")).value());
}

TEST_F(FilesTest, RemoveTakesTheWholeTree) {
  put("DATA/SH/a.dat", "a");
  put("DATA/SH/day/b.dat", "b");
  put("DATA/SH/day/deeper/c.dat", "c");
  put("DATA/SZ/keep.dat", "k");
  const RemoveOutcome out = directory_remove(at("DATA\\SH"));
  EXPECT_TRUE(out.gone);
  EXPECT_TRUE(out.existed);
  EXPECT_EQ(out.removed, 6u);  // three files, two folders and DATA/SH itself
  // The folder count includes the removed folder itself: day, deeper and SH.
  EXPECT_EQ(out.folders, 3u);
  EXPECT_EQ(out.bytes, 3u);
  EXPECT_EQ(out.left, 0u);
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH"));
  EXPECT_EQ(read_bytes(root_ / "DATA/SZ/keep.dat"), "k");
}

TEST_F(FilesTest, RemoveReportsProgressAndCanBeStopped) {
  // Spreads 5000 files over ten folders, so the removal takes 5000 + 10 + 1 = 5011 entries.
  for (int i = 0; i < 5000; ++i) put("DATA/SH/d" + std::to_string(i % 10) + "/" + std::to_string(i), "x");
  std::vector<std::uint64_t> reported;
  const RemoveOutcome out = directory_remove(at("DATA\\SH"), [&](std::uint64_t n) { reported.push_back(n); });
  EXPECT_TRUE(out.gone);
  EXPECT_EQ(out.removed, 5011u);
  // Progress comes every 2048 entries. The next report would be due at 6144, beyond the 5011 there
  // are, and no closing report of the total follows.
  EXPECT_EQ(reported, (std::vector<std::uint64_t>{2048, 4096}));

  put("DATA/SZ/a/1", "x");
  put("DATA/SZ/b/2", "x");
  std::stop_source stop;
  // Stopping before the call makes the outcome independent of timing: the tree cannot be finished
  // before the stop arrives.
  stop.request_stop();
  const RemoveOutcome stopped = directory_remove(at("DATA\\SZ"), {}, stop.get_token());
  EXPECT_FALSE(stopped.gone);
  EXPECT_GE(stopped.left, 1u);
  EXPECT_EQ(stopped.first_reason, std::make_error_code(std::errc::operation_canceled));
  EXPECT_TRUE(fs::exists(root_ / "DATA/SZ"));
}

// The measure counts what a purge of the same tree deletes: its entries (the
// folder itself aside) and the bytes of its files; a stopped measure is no size.
TEST_F(FilesTest, SizeCountsWhatARemoveDeletes) {
  put("DATA/SH/a.dat", "aaaa");
  put("DATA/SH/day/b.dat", "bb");
  put("DATA/SH/day/deeper/c.dat", "");
  put("DATA/SH/empty/.keepme", "k");
  const auto size = directory_size(at("DATA\\SH"));
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_EQ(size->files, 4u);
  // The folder measured is not counted among its folders: day, deeper and empty make 3.
  EXPECT_EQ(size->folders, 3u);
  EXPECT_EQ(size->bytes, 7u);
  // A removal leaves dot entries in place, so this one has to go before the two counts can agree.
  fs::remove(root_ / "DATA/SH/empty/.keepme");
  const auto before = directory_size(at("DATA\\SH"));
  ASSERT_TRUE(before);
  const RemoveOutcome out = directory_remove(at("DATA\\SH"));
  // The extra one is the top folder, which the removal counts and the measure does not: 3 files +
  // 3 folders + 1 = 7.
  EXPECT_EQ(out.removed, before->files + before->folders + 1);
  EXPECT_EQ(out.bytes, before->bytes);

  put("DATA/SZ/a/1", "x");
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(directory_size(at("DATA\\SZ"), stop.get_token()).error(),
            std::make_error_code(std::errc::operation_canceled));
  // SH was removed above, so measuring it now is a failure rather than a size of zero.
  EXPECT_EQ(failure_kind(directory_size(at("DATA\\SH")).error()), FailureKind::missing);
  EXPECT_EQ(directory_size(at("DATA\\SZ\\a\\1")).error(), std::make_error_code(std::errc::not_a_directory));
}

// A folder the walk cannot read counts as unreadable, and what it holds as
// nothing: the size is a floor, and says so; readable again, it is whole.
TEST_F(FilesTest, SizeCountsTheFoldersItCannotRead) {
  put("DATA/SH/a.dat", "aaa");
  put("DATA/SH/locked/b.dat", std::string(1000, 'b'));
  put("DATA/SH/locked/deeper/c.dat", "c");
  put("DATA/SH/open/d.dat", "dd");
  {
    const testing_support::Unreadable locked(root_ / "DATA/SH/locked");
    const auto partial = directory_size(at("DATA\\SH"));
    ASSERT_TRUE(partial) << partial.error().message();
    // The folder "deeper" lies below the locked one and is not reached, so it does not add to this
    // count.
    EXPECT_EQ(partial->unreadable, 1u);
    EXPECT_TRUE(partial->partial());
    EXPECT_EQ(partial->bytes, 5u) << "only what the readable folders hold";
    EXPECT_EQ(partial->files, 2u);
  }
  const auto whole = directory_size(at("DATA\\SH"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->unreadable, 0u);
  EXPECT_FALSE(whole->partial());
  // With the lock gone, the 1000 bytes and 1 byte below the locked folder join the 3 + 2 counted
  // before.
  EXPECT_EQ(whole->bytes, 1006u);
  EXPECT_EQ(whole->files, 4u);
  EXPECT_EQ(whole->folders, 3u);
}

TEST_F(FilesTest, RemoveLeavesDotEntriesAndTheirFolder) {
  put("DATA/SH/.keep", "k");
  put("DATA/SH/a.dat", "a");
  put("DATA/SH/sub/.hidden/x", "x");
  const RemoveOutcome out = directory_remove(at("DATA\\SH"));
  EXPECT_FALSE(out.gone);
  // Counts the two dot entries themselves. The file inside .hidden is not counted, nor are sub and
  // SH, which stay because they still hold something.
  EXPECT_EQ(out.left, 2u);
  EXPECT_EQ(out.first_reason, file_errc::dot_name);
  // Either may come first, since the order in which a folder lists its entries is not fixed.
  EXPECT_TRUE(out.first_left == at("DATA\\SH\\.keep") || out.first_left == at("DATA\\SH\\sub\\.hidden"))
      << out.first_left;
  EXPECT_EQ(entries_of(root_ / "DATA/SH"), (std::vector<std::string>{".keep", "sub"}));
  EXPECT_TRUE(fs::exists(root_ / "DATA/SH/sub/.hidden/x"));
}

TEST_F(FilesTest, RemoveRefusesWhatNamesNoDirectory) {
  put("file", "f");
  const RemoveOutcome file = directory_remove(at("file"));
  EXPECT_FALSE(file.gone);
  EXPECT_EQ(file.left, 1u);
  EXPECT_EQ(file.first_reason, std::make_error_code(std::errc::not_a_directory));
  EXPECT_EQ(read_bytes(root_ / "file"), "f");
  const RemoveOutcome missing = directory_remove(at("missing"));
  // A missing folder is not reported as gone: gone stands for a removal that took place, and
  // nothing is counted as left either.
  EXPECT_FALSE(missing.existed || missing.gone);
  EXPECT_EQ(missing.left, 0u);
  EXPECT_EQ(failure_kind(missing.first_reason), FailureKind::missing);
  // Blank paths and bare drives are refused with one and the same code, also when spaces come
  // before the drive.
  for (std::string_view bare : {"", "   ", "C:", "C:\\", "  C:\\"}) {
    SCOPED_TRACE(std::string(bare));
    const RemoveOutcome out = directory_remove(bare);
    EXPECT_FALSE(out.gone);
    EXPECT_EQ(out.first_reason, file_errc::refused_path);
  }
}

TEST_F(FilesTest, RemoveSkipsLeadingSpaces) {
  put("DATA/SH/a.dat", "a");
  EXPECT_TRUE(directory_remove(textops::text_join({"   ", at("DATA\\SH")})).gone);
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH"));
}

TEST_F(FilesTest, RemoveAndSizeCountTheSameBytes) {
  // What a purge frees is what the size of the folder said it held: the
  // regular files' bytes, nothing for what stays.
  put("DATA/SH/day/000001.day", std::string(1000, 'd'));
  put("DATA/SH/day/000002.day", std::string(2345, 'd'));
  put("DATA/SH/quotes.dat", std::string(17, 'q'));
  put("DATA/SH/empty.dat", "");
  fs::create_directories(root_ / "DATA/SH/nothing/inside");
  put("DATA/SH/.kept", std::string(50, 'k'));
  const Result<TreeSize> size = directory_size(at("DATA\\SH"));
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->bytes, 1000u + 2345u + 17u + 50u);
  EXPECT_EQ(size->files, 5u);
  // Day, nothing and inside. The measure includes the dot file, which makes 5 files and 3412
  // bytes.
  EXPECT_EQ(size->folders, 3u);
  const RemoveOutcome out = directory_remove(at("DATA\\SH"));
  EXPECT_EQ(out.bytes, 1000u + 2345u + 17u) << "the dot file stays, and so do its bytes";
  EXPECT_EQ(out.left, 1u);
  EXPECT_EQ(out.first_reason, file_errc::dot_name);
  // What remains is exactly the difference between the two counts: 3412 - 3362 = 50.
  EXPECT_EQ(directory_size(at("DATA\\SH"))->bytes, 50u);
  EXPECT_EQ(directory_size(at("DATA\\SZ")).error(), std::make_error_code(std::errc::no_such_file_or_directory));
}

// The result is the path without its leading spaces, or nullopt for a refusal. The check has to
// read whole characters: the byte 0xB0 takes the ':' after it as its second half, so that name is
// no drive, while "C:" is one.
TEST(RemovablePath, RefusesBareDrivesOnly) {
  EXPECT_EQ(detail::removable_path("  C:\\x"), "C:\\x");
  EXPECT_EQ(detail::removable_path("C:\\\\"), "C:\\\\");
  EXPECT_EQ(detail::removable_path("\xB0:"), "\xB0:");  // ':' is a second byte there
  EXPECT_EQ(detail::removable_path("C:"), std::nullopt);
  EXPECT_EQ(detail::removable_path(" C:\\"), std::nullopt);
}

}  // namespace
}  // namespace platform
