#include "host_fixture.h"

#include <random>

#include "support/child_process.h"

#include "textops/codepage.h"

namespace testing_support {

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

textops::Text as_named(const fs::path& native) {
  const std::u8string u8 = fs::path(native).make_preferred().u8string();
  return textops::utf8_to_cp936(std::string(u8.begin(), u8.end())).value_or("");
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
