// Sharing, links and names of the Windows file backend, with a second process
// where the behaviour is about other processes.
#include <windows.h>

#include <aclapi.h>  // after windows.h, which it needs
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <optional>
#include <thread>

#include "hostcfg/market_moves.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/write_points.h"
#include "support/host_fixture.h"
#include "support/market_xml.h"
#include "textops/wide.h"

namespace platform {
namespace {

using testing::WritePoint;
using testing_support::entries_of;
using testing_support::read_bytes;
namespace fs = std::filesystem;

// Runs the Windows file backend against real files in a temporary host folder and judges it by the
// bytes, folder entries and error kinds left afterwards. Where another process matters, the helper
// program beside this test binary is started by start_helper, and its handle goes to wait_exit,
// which gives the exit code and closes it. Named events keep the helper's hold on a file in step
// with the checks. Within this process, LockHolder uses the write hook to stop a write partway
// while it owns the lock. Tests that need access lists or junctions try to set one up first and
// skip where the platform keeps none.
fs::path helper_exe() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / "win32_helper.exe";
}

// Runs the helper with `args` and gives back its process handle.
HANDLE start_helper(const std::wstring& args, DWORD flags = 0) {
  // The path is quoted because it may hold spaces; callers quote paths inside `args` themselves.
  // The string is a local, writable one because CreateProcessW may change the command line it is
  // given.
  std::wstring command = L"\"" + helper_exe().wstring() + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si, &pi))
    return nullptr;
  // Only the process handle is of use to callers. It stays open until the caller passes it to
  // wait_exit.
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Takes over the handle: it is closed here and must not be used again. Callers look for 0, and
// neither a failed query (999) nor a helper still running after 30 seconds (STILL_ACTIVE, 259)
// gives that.
DWORD wait_exit(HANDLE process) {
  WaitForSingleObject(process, 30000);
  DWORD code = 999;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

using Win32FilesTest = testing_support::HostFolderTest;

// Both cases refuse the write and differ only in the read. Each round puts the old document back
// first, since the round before ends by writing "new bytes".
TEST_F(Win32FilesTest, AFileAnotherProgramHoldsIsReadWhereItSharesAndNeverWritten) {
  struct {
    const char* what;
    const wchar_t* how;  // the helper's way of holding it
    bool readable;
  } cases[] = {
      {"held sharing nothing", L"hold", false},
      {"kept open for writing, shared (a running terminal)", L"keep", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put_market_document("old bytes");
    // The process id in the names keeps two test runs in one session from signalling each other.
    const std::wstring ready = L"Local\\tarnwick-ready-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring done = L"Local\\tarnwick-done-" + std::to_wstring(GetCurrentProcessId());
    // Both events exist before the helper starts, so it can find them by name. They are
    // manual-reset and stay signalled once set, so it does not matter which side gets to its wait
    // first.
    HANDLE ready_event = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE done_event = CreateEventW(nullptr, TRUE, FALSE, done.c_str());
    std::wstring command(c.how);
    command.append(L" \"").append(market_path().wstring()).append(L"\" ").append(ready).append(L" ").append(done);
    HANDLE holder = start_helper(command);
    ASSERT_NE(holder, nullptr);
    // Nothing may be checked before the helper says it has the file; an earlier write could
    // succeed and prove nothing.
    ASSERT_EQ(WaitForSingleObject(ready_event, 30000), WAIT_OBJECT_0);

    const Text path = at("cfg\\system\\simpleconfig\\Market.xml");
    EXPECT_EQ(failure_kind(file_write_all(path, "new bytes").error), FailureKind::in_use)
        << "no write while another program may write it";
    auto read = file_read_guarded(path);
    if (c.readable) {
      ASSERT_TRUE(read.has_value()) << read.error().message();
      EXPECT_EQ(read->bytes, "old bytes");
    } else {
      EXPECT_EQ(failure_kind(read.error()), FailureKind::in_use);
    }
    SetEvent(done_event);
    // The helper's exit closes its handle on the document. The write further down, the same as the
    // refused one, can succeed only after that.
    EXPECT_EQ(wait_exit(holder), 0u);
    EXPECT_EQ(read_bytes(market_path()), "old bytes");
    // A refused write leaves no working file of its own beside the document.
    EXPECT_EQ(entries_of(market_path().parent_path()), (std::vector<std::string>{"Market.xml"}));
    EXPECT_EQ(file_write_all(path, "new bytes"), testing_support::kNoError);
    EXPECT_EQ(read_bytes(market_path()), "new bytes");
    // A named event lives until its last handle is closed. Closing both lets the next round, which
    // uses the same names, start with unsignalled events.
    CloseHandle(ready_event);
    CloseHandle(done_event);
  }
}

// This process's own write of the file, stopped once it holds the writers'
// lock until release().
class LockHolder {
 public:
  // Returns only once the writer thread has reached the locked point, so the lock is held from the
  // first line after construction. The hook is set before the thread starts, or the write could
  // run past that point unseen.
  explicit LockHolder(const Text& path) {
    testing::set_write_hook(at_point, this);
    // The thread keeps its own copy of `path`, as the caller's may be gone before the write ends.
    writer_ = std::thread([this, path] { result_ = file_write_all(path, "theirs"); });
    held_.get_future().wait();
  }
  // Joins the writer even when a failed assertion leaves the test early; destroying a joinable
  // std::thread would end the program.
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // Lets the write finish and gives its result. A second call, such as the destructor's, finds
  // nothing to join and returns the same result. The join comes before result_ is read, because
  // the writer thread fills it, and before the hook is taken away, because that thread may still
  // call it.
  WriteResult release() {
    if (writer_.joinable()) {
      go_.set_value();
      writer_.join();
      testing::set_write_hook(nullptr, nullptr);
    }
    return result_;
  }

 private:
  // Runs on the thread doing the write. Other points pass straight through; at the locked one it
  // wakes the constructor, then blocks until release(). A promise can be set only once, so no
  // second write in this process may reach that point while the hook is in place.
  static void at_point(WritePoint point, void* context) {
    auto& self = *static_cast<LockHolder*>(context);
    if (point != WritePoint::locked) return;
    self.held_.set_value();
    self.go_.get_future().wait();
  }
  std::promise<void> held_, go_;
  std::thread writer_;
  WriteResult result_;
};

// Ctrl+C, as a console sends it to a copy of this program in a process group
// of its own, ends that copy's wait for the writers' lock: its stop token is
// what the console event stops.
TEST_F(Win32FilesTest, CtrlCEndsAWaitForTheLockAndChangesNothing) {
  put_market_document("old bytes");
  const Text path = at("cfg\\system\\simpleconfig\\Market.xml");
  LockHolder holder(path);
  // The helper that sends the event needs a console, which this test has not.
  HANDLE interrupter = start_helper(L"interrupt \"" + market_path().wstring() + L"\"", CREATE_NO_WINDOW);
  // 999 stands for a helper that did not start, so that this too fails the check for 0.
  const DWORD code = interrupter ? wait_exit(interrupter) : 999;
  EXPECT_EQ(code, 0u) << "7: the write was not stopped at the lock; 20 and up: the helper itself failed";
  // Checked while the holder is still stopped: after release() the file holds "theirs", and a
  // change made by the interrupted write could no longer be seen.
  EXPECT_EQ(read_bytes(market_path()), "old bytes");
  EXPECT_EQ(entries_of(market_path().parent_path()), (std::vector<std::string>{"Market.xml"}));
  EXPECT_EQ(holder.release(), testing_support::kNoError);
  EXPECT_EQ(read_bytes(market_path()), "theirs") << "the holder's write went on as if nothing happened";
}

// A file's access list, as its bytes, and whether it is kept from the folder's.
struct AccessList {
  // The whole ACL as it lies in memory, header included, so two lists are equal only with the same
  // entries in the same order.
  std::string bytes;
  bool protected_list = false;
  friend bool operator==(const AccessList&, const AccessList&) = default;
};

// Gives nullopt when the system will not hand out the list. A file with no DACL at all gives empty
// bytes, which is a different answer.
std::optional<AccessList> access_list_of(const fs::path& file) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return std::nullopt;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  // `dacl` points into the descriptor, so its bytes are copied before LocalFree releases them.
  AccessList list{dacl ? std::string(reinterpret_cast<const char*>(dacl), dacl->AclSize) : std::string(),
                  (control & SE_DACL_PROTECTED) != 0};
  LocalFree(descriptor);
  return list;
}

// Everyone may read; this user may do anything; nothing comes from the folder.
bool give_own_access_list(const fs::path& file) {
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(everyone);
  if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size)) return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  // Holds the TOKEN_USER and, behind it, the SID its pointer leads to, so it must outlive the
  // AddAccessAllowedAce call below.
  BYTE user[256];
  DWORD user_size = sizeof(user);
  const bool got_user = GetTokenInformation(token, TokenUser, user, user_size, &user_size);
  CloseHandle(token);
  if (!got_user) return false;
  BYTE buffer[512];
  auto* dacl = reinterpret_cast<PACL>(buffer);
  if (!InitializeAcl(dacl, sizeof(buffer), ACL_REVISION) ||
      !AddAccessAllowedAce(dacl, ACL_REVISION, GENERIC_READ, everyone) ||
      !AddAccessAllowedAce(dacl, ACL_REVISION, GENERIC_ALL, reinterpret_cast<TOKEN_USER*>(user)->User.Sid))
    return false;
  std::wstring name = file.wstring();
  // The PROTECTED flag cuts the file off from the folder's inheritable entries. Without it those
  // would be merged in, and the list would not be the file's own.
  return SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
                               nullptr) == ERROR_SUCCESS;
}

// The copy and the log beside a document take its access list, whoever makes
// them: what the document's users may do with it, they may with these.
TEST_F(Win32FilesTest, OwnFilesTakeTheDocumentsAccessList) {
  put_market_document("document");
  const fs::path folder = market_path().parent_path();
  const auto before = access_list_of(market_path());
  // Some platforms report success and store nothing, so the list is read back. If it is unchanged,
  // the copy and the log would match the document anyway and the test would prove nothing.
  if (!give_own_access_list(market_path()) || access_list_of(market_path()) == before)
    GTEST_SKIP() << "this platform keeps no access list of its own on the document";
  const auto list = access_list_of(market_path());
  ASSERT_TRUE(list.has_value());
  ASSERT_TRUE(list->protected_list);
  const Text document = at("cfg\\system\\simpleconfig\\Market.xml");
  // The last argument names the document whose access list the new file takes.
  ASSERT_EQ(file_create_new(at("cfg\\system\\simpleconfig\\copy"), "document", document), testing_support::kNoError);
  ASSERT_EQ(file_append(at("cfg\\system\\simpleconfig\\log"), "record\n", {}, document).error(),
            testing_support::kNoError);
  EXPECT_EQ(access_list_of(folder / "copy"), list);
  EXPECT_EQ(access_list_of(folder / "log"), list);
  EXPECT_EQ(read_bytes(folder / "log"), "record\n");
}

// A read at an offset takes the bytes from there, whatever the handle's file
// pointer says; near the end it gives what is left, past the end (past 4 GiB
// too) nothing; a handle that may not read gets the reason. The whole file,
// read in many pieces, comes back as it is.
TEST_F(Win32FilesTest, ReadAtTakesTheBytesFromItsOffset) {
  std::string bytes(600 * 1024, '\0');
  // i * 7 alone repeats every 256 bytes; the i / 251 term shifts it. Byte 0 is 0 and byte 256 is
  // (1792 + 1) % 256 = 1, so a read that is 256 bytes off shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  put("big.bin", bytes);
  const auto path = sys::native_path(at("big.bin"));
  ASSERT_TRUE(path.has_value());
  auto file = sys::open_to_read(*path);
  ASSERT_TRUE(file.has_value());
  const std::uint64_t size = bytes.size();
  const struct {
    std::uint64_t offset;
    std::size_t asked;
    std::size_t given;
  } cases[] = {
      {0, 10, 10},   {300000, 1000, 1000}, {size - 3, 10, 3},
      {size, 10, 0}, {size + 100, 10, 0},  {(std::uint64_t{1} << 32) + 5, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // The file pointer elsewhere than the offset.
    LARGE_INTEGER elsewhere;
    // A read that followed the pointer would start here: byte 12345 is 192, where the first case
    // expects byte 0, which is 0.
    elsewhere.QuadPart = 12345;
    ASSERT_TRUE(SetFilePointerEx(reinterpret_cast<HANDLE>(file->get()), elsewhere, nullptr, FILE_BEGIN));
    std::string into(c.asked, 'x');
    const auto n = sys::read_at(*file, c.offset, into);
    ASSERT_TRUE(n.has_value()) << n.error().message();
    ASSERT_EQ(*n, c.given);
    // substr throws for a start beyond the end, so offsets past it are brought back to `size`,
    // where it gives an empty string.
    EXPECT_EQ(into.substr(0, c.given), bytes.substr(std::min<std::uint64_t>(c.offset, size), c.given));
  }
  // Opens without the right to read data, so the open succeeds and it is the read that fails.
  const HANDLE attributes_only = CreateFileW(path->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(attributes_only, INVALID_HANDLE_VALUE);
  const sys::Handle cannot_read(reinterpret_cast<sys::Handle::Raw>(attributes_only));
  std::string into(10, 'x');
  const auto refused = sys::read_at(cannot_read, 0, into);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
  EXPECT_EQ(file_read_all(at("big.bin")).value(), bytes);
}

TEST_F(Win32FilesTest, WriteRefusesAReadOnlyFile) {
  put("f", "old");
  ASSERT_TRUE(SetFileAttributesW((root_ / "f").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(failure_kind(file_write_all(at("f"), "new").error), FailureKind::read_only);
  EXPECT_EQ(read_bytes(root_ / "f"), "old");
  SetFileAttributesW((root_ / "f").c_str(), FILE_ATTRIBUTE_NORMAL);
  // The refusal leaves no half-made new file in the folder.
  EXPECT_EQ(entries_of(root_), (std::vector<std::string>{"f"}));
}

// Under Wine the system has no text for the code a read-only file's write
// fails with, and the C++ library then says "Unknown error code".
TEST_F(Win32FilesTest, AReadOnlyFilesWriteFailureIsToldInWords) {
  put("f", "old");
  ASSERT_TRUE(SetFileAttributesW((root_ / "f").c_str(), FILE_ATTRIBUTE_READONLY));
  const WriteResult refused = file_write_all(at("f"), "new");
  // Cleared before the first assertion, since a failing ASSERT leaves the test at once and the
  // file would stay read-only.
  SetFileAttributesW((root_ / "f").c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(failure_kind(refused.error), FailureKind::read_only);
  const Text words = describe(refused.error);
  EXPECT_FALSE(words.empty());
  EXPECT_EQ(words.find("Unknown error"), std::string::npos) << words;
  EXPECT_FALSE(words.starts_with("Windows error")) << "a code the program itself gives has words: " << words;
  const Text told = messages::cli::not_written(at("f"), refused.error);
  EXPECT_NE(told.find(messages::shown(at("f"))), std::string::npos) << "the file is named: " << told;
  EXPECT_NE(told.find(words), std::string::npos) << told;
  EXPECT_EQ(told.find("Unknown error"), std::string::npos) << told;
}

// Codes the system knows come back in its words, others as "Windows error" and the number. Either
// way the text must fit inside a line of output: no line break, no closing full stop, valid in
// code page 936.
TEST(Describe, GivesTheSystemsWordsForWin32Codes) {
  struct {
    DWORD code;
    bool systems;  // the system has words for it (Wine's and Windows' alike)
  } cases[] = {
      {ERROR_ACCESS_DENIED, true},
      {ERROR_SHARING_VIOLATION, true},
      {ERROR_DISK_FULL, true},
      {ERROR_BAD_EXE_FORMAT, true},  // its text has an insert, "%1"
      {12345, false},
      {0x20001234, false},
  };
  std::vector<Text> told;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const Text words = describe({static_cast<int>(c.code), std::system_category()});
    EXPECT_FALSE(words.empty());
    // System message texts normally end in a full stop and a line break, which describe has to
    // take off.
    EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << "one line";
    EXPECT_FALSE(words.ends_with(".")) << words;
    EXPECT_EQ(words.find("Unknown error"), std::string::npos) << words;
    EXPECT_NE(textops::win32::cp936_to_wide(words), std::nullopt) << "code page 936 text";
    EXPECT_EQ(words.starts_with("Windows error "), !c.systems) << words;
    told.push_back(words);
  }
  // The indexes follow the order of the table above, so these two checks come before the sort. The
  // small code is told in decimal, the large one in hexadecimal.
  EXPECT_EQ(told[4], "Windows error 12345");
  EXPECT_EQ(told[5], "Windows error 0x20001234");
  std::sort(told.begin(), told.end());
  // std::unique sees only neighbours that are equal, hence the sort before it.
  EXPECT_EQ(std::unique(told.begin(), told.end()), told.end()) << "each code its own words";
}

TEST_F(Win32FilesTest, ProgramFolderWithTrailByte5CKeepsItsName) {
  // 乗 is 0x81 0x5C in code page 936: its second byte is the backslash's.
  const fs::path folder = root_ / L"\u4E57";
  fs::create_directories(folder);
  fs::copy_file(helper_exe(), folder / "win32_helper.exe");
  const fs::path out = root_ / "dir.txt";
  // Started directly, not through start_helper, because the copy in the oddly named folder must
  // run, not the helper beside this test.
  std::wstring command = L"\"" + (folder / "win32_helper.exe").wstring() + L"\" dir \"" + out.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  ASSERT_EQ(wait_exit(pi.hProcess), 0u);
  // The name must end in both bytes. Code that took the 0x5C for a separator would cut it after
  // 0x81.
  EXPECT_EQ(read_bytes(out), host_root_ + "\\\x81\x5C");
}

// Win32 drops trailing dots and spaces from a path's last part and ignores case, so DATA\SH. and
// DATA\sh.. both open DATA\SH. A purge planned for such a code would delete the data of the real
// market SH.
TEST_F(Win32FilesTest, TrailingDotOrSpaceCodesNeverReachTheRealFolder) {
  put_market_document(testing_support::market_document("SH", testing_support::section("SH", "上海")));
  put_data_folder("SH");
  hostcfg::MarketConfig config{hostcfg::HostFolder(host_root_)};
  ASSERT_TRUE(std::holds_alternative<hostcfg::MarketRows>(config.load_markets()));
  for (const char* code : {"SH.", "SH ", "SH. .", "sh.."}) {
    SCOPED_TRACE(code);
    hostcfg::MoveOutcome outcome = hostcfg::plan_moves(config, {hostcfg::MoveRequest::Kind::trim, {code}, true});
    EXPECT_TRUE(outcome.purges.empty()) << "no folder of its own to purge";
    hostcfg::carry_out_moves(config, outcome);
    // The expected list is empty, but any purge that was planned is carried out, so the check
    // below is on the folder itself and not just on the plan.
    for (hostcfg::DataPurge& purge : outcome.purges) hostcfg::purge_data_folder(purge);
    EXPECT_TRUE(fs::exists(data_path("SH") / "day" / "1.dat"));
  }
}

// Makes `link` a junction to `target`; false where the platform cannot.
bool make_junction(const fs::path& link, const fs::path& target) {
  // A junction starts as an empty folder, so `link` must not exist yet. A failure after this step
  // leaves that folder behind for the caller to remove.
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  // Backup semantics are needed to open a folder at all; the reparse flag opens the link itself,
  // not what it leads to.
  HANDLE dir = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target.wstring();
  const std::wstring print = target.wstring();
  // An 8-byte header, four WORDs, then both names with a terminator each. For C:\t the names have
  // 8 and 4 characters, so the buffer is 8 + 8 + 14 * 2 = 44 bytes. The vector starts as zeros,
  // which supplies the terminators and the reserved WORD.
  std::vector<char> buffer(sizeof(DWORD) + 2 * sizeof(WORD) + 4 * sizeof(WORD) +
                           (substitute.size() + print.size() + 2) * sizeof(wchar_t));
  auto* words = reinterpret_cast<WORD*>(buffer.data() + sizeof(DWORD) + 2 * sizeof(WORD));
  *reinterpret_cast<DWORD*>(buffer.data()) = IO_REPARSE_TAG_MOUNT_POINT;
  // The length leaves out the 8-byte header: 36 in the example of 44.
  reinterpret_cast<WORD*>(buffer.data() + sizeof(DWORD))[0] =
      static_cast<WORD>(buffer.size() - sizeof(DWORD) - 2 * sizeof(WORD));
  // Offset and length of the substitute name, then of the print name, in bytes from the start of
  // the names and without terminators. For C:\t they are 0, 16, 18 and 8.
  words[0] = 0;
  words[1] = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  words[2] = static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t));
  words[3] = static_cast<WORD>(print.size() * sizeof(wchar_t));
  auto* names = reinterpret_cast<wchar_t*>(words + 4);
  std::copy(substitute.begin(), substitute.end(), names);
  std::copy(print.begin(), print.end(), names + substitute.size() + 1);
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(dir, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  nullptr, 0, &returned, nullptr);
  CloseHandle(dir);
  const DWORD attributes = GetFileAttributesW(link.c_str());
  // The attribute is checked as well, so a call that reports success without making a link counts
  // as failure.
  return ok && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removing the tree must delete the junction without going through it: the data folder goes, while
// the file on the far side keeps its bytes.
TEST_F(Win32FilesTest, JunctionInsideADataFolderIsRemovedAsALink) {
  put("outside/precious.dat", "p");
  put_data_folder("SH");
  if (!make_junction(data_path("SH") / "escape", root_ / "outside")) {
    // make_junction may have left a plain empty folder here.
    RemoveDirectoryW((data_path("SH") / "escape").c_str());
    GTEST_SKIP() << "this platform cannot create a junction";
  }
  EXPECT_TRUE(directory_remove(at("DATA\\SH")).gone);
  EXPECT_FALSE(fs::exists(data_path("SH")));
  EXPECT_EQ(read_bytes(root_ / "outside/precious.dat"), "p");
}

// A file of the tree that another handle holds without sharing its
// deletion stays, named with the system's reason; the rest of the tree goes,
// and a read-only file stays as the system refuses it.
TEST_F(Win32FilesTest, APurgeLeavesWhatTheSystemRefusesToDeleteAndSaysWhy) {
  put("DATA/SH/day/held.dat", "h");
  put("DATA/SH/day/free.dat", "f");
  put("DATA/SZ/read-only.dat", "r");
  const std::wstring held_path = (root_ / "DATA/SH/day/held.dat").wstring();
  // FILE_SHARE_DELETE is left out, and that is what makes the system refuse the deletion with a
  // sharing violation.
  HANDLE held = CreateFileW(held_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const RemoveOutcome out = directory_remove(at("DATA\\SH"));
  CloseHandle(held);
  EXPECT_FALSE(out.gone);
  // Only the held file counts. The folders above it have to stay too, but are not added to the
  // number.
  EXPECT_EQ(out.left, 1u);
  EXPECT_EQ(out.first_reason, std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
  EXPECT_TRUE(out.first_left.ends_with("\\day\\held.dat")) << out.first_left;
  EXPECT_EQ(read_bytes(root_ / "DATA/SH/day/held.dat"), "h");
  EXPECT_FALSE(fs::exists(root_ / "DATA/SH/day/free.dat"));

  const std::wstring read_only = (root_ / "DATA/SZ/read-only.dat").wstring();
  ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  const RemoveOutcome refused = directory_remove(at("DATA\\SZ"));
  // Made writable again before the checks, so that the file does not stay read-only whatever they
  // find.
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(refused.left, 1u);
  EXPECT_EQ(refused.first_reason, std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
  EXPECT_EQ(read_bytes(root_ / "DATA/SZ/read-only.dat"), "r");
}

}  // namespace
}  // namespace platform
