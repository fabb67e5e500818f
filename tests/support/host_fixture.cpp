/*
 * Gives each test a private root folder and state folder, turns native paths into the host's form,
 * and writes or lists files for the tests. SetUp creates both folders and points the environment
 * at the state folder before the user store is built inside it. TearDown lets the store go first
 * and then deletes the folders; put and put_data_folder write under root_ in between.
 */
#include "host_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>
#include <random>

#include "support/child_process.h"

#include "textops/codepage.h"

namespace testing_support {

// Slashes are swapped while the text is still UTF-8, where the byte of "/" is never part of a
// longer character: /tmp/a becomes \tmp\a. A path that cannot be converted fails the test and
// gives an empty text.
textops::Text host_path(const fs::path& native) {
  const std::u8string u8 = native.u8string();
  std::string utf8(u8.begin(), u8.end());
  for (char& c : utf8) {
    if (c == '/') c = '\\';
  }
  auto host = textops::utf8_to_cp936(utf8);
  EXPECT_TRUE(host.has_value()) << "temporary path not representable in code page 936";
  return host.value_or("");
}

// Unlike host_path, a path that cannot be converted gives an empty text without failing the test.
textops::Text as_named(const fs::path& native) {
  const std::u8string u8 = fs::path(native).make_preferred().u8string();
  return textops::utf8_to_cp936(std::string(u8.begin(), u8.end())).value_or("");
}

bool make_sparse(const fs::path& file, std::uintmax_t size) {
#ifdef _WIN32
  // Not fs::resize_file: the C library of the Windows build extends a file
  // only while the disk has room for all of it.
  const HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD unused = 0;
  DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // Setting the end past the start gives the file its size without writing a byte.
  const bool made = SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
  CloseHandle(handle);
  return made;
#else
  std::error_code error;
  { std::ofstream(file, std::ios::binary | std::ios::trunc); }
  fs::resize_file(file, size, error);
  return !error;
#endif
}

std::vector<std::string> entries_of(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void TempDirTest::SetUp() {
  std::random_device rd;
  root_ = fs::temp_directory_path() / ("tarnwick-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(root_);
  // canonical needs an existing path, so it comes after the creation and before host_root_ is
  // derived.
  root_ = fs::canonical(root_);
  host_root_ = host_path(root_);
  // The user's state folder, where an in-place rewrite may keep its backup:
  // one of the test's own, for this process and the children it starts.
  state_ = fs::path(root_.string() + "-state");
  fs::create_directories(state_);
  set_environment("XDG_STATE_HOME", state_.string());
  set_environment("LOCALAPPDATA", state_.string());
  user_store_.emplace(state_ / "config");
}

void TempDirTest::TearDown() {
  user_store_.reset();
  std::error_code ec;
  // Gives the owner access again in case a test took it from the root itself; otherwise remove_all
  // could not enter it.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
  fs::remove_all(state_, ec);
}

void TempDirTest::put(const fs::path& relative, std::string_view bytes) { write_bytes(root_ / relative, bytes); }

void HostFolderTest::put_data_folder(std::string_view code) {
  const fs::path dir = data_path(code);
  fs::create_directories(dir / "day");
  write_bytes(dir / "quotes.dat", "q");
  write_bytes(dir / "day" / "1.dat", "d");
}

}  // namespace testing_support
