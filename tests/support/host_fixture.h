// A fresh temporary directory per test, with helpers to lay out a host
// terminal folder in it and to read back the bytes on disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "support/file_bytes.h"
#include "support/user_store.h"
#include "textops/text.h"

namespace testing_support {

namespace fs = std::filesystem;

// What a file operation that succeeded returns.
inline const std::error_code kNoError{};

// The host form (code page 936, backslashes) of a native path.
textops::Text host_path(const fs::path& native);

// A native path as a message names it to the user: code page 936, with the
// platform's own separators.
textops::Text as_named(const fs::path& native);

// A new file of `size` bytes that takes no room on the disk (its bytes are a
// hole); false when the file system cannot make one.
bool make_sparse(const fs::path& file, std::uintmax_t size);

// Names in `dir` that are not in `expected`, to catch stray temporary files.
std::vector<std::string> entries_of(const fs::path& dir);

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates parent folders as needed.
  void put(const fs::path& relative, std::string_view bytes);
  // The host form of root_ \ relative.
  textops::Text at(std::string_view relative) const { return textops::text_join({host_root_, "\\", relative}); }
  fs::path root_;
  textops::Text host_root_;                     // root_ in host form
  fs::path state_;                              // the user's state folder while the test runs
  std::optional<PrivateUserStore> user_store_;  // what the window remembers, the test's own
};

// A host terminal folder: Market.xml, the start script and DATA live under
// root_ at the terminal's own relative paths.
class HostFolderTest : public TempDirTest {
 protected:
  fs::path market_path() const { return root_ / "cfg/system/simpleconfig/Market.xml"; }
  fs::path script_path() const { return root_ / "cfg/system/dzh_main/dzhmain.ds"; }
  fs::path data_path(std::string_view code) const { return root_ / "DATA" / std::string(code); }
  void put_market_document(std::string_view bytes) { put("cfg/system/simpleconfig/Market.xml", bytes); }
  void put_script(std::string_view bytes) { put("cfg/system/dzh_main/dzhmain.ds", bytes); }
  // DATA/<code> with one file and one nested folder holding a file.
  void put_data_folder(std::string_view code);
};

}  // namespace testing_support
