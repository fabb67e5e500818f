// The user's store of what the window remembers (platform/settings.h), made
// one of the test's own for as long as the object lives, empty at first: no
// test reads or writes the store of the user who runs it, nor finds the
// user's Wine prefixes (HOME and WINEPREFIX, Linux). One at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace testing_support {

class PrivateUserStore {
 public:
  // Linux: XDG_CONFIG_HOME and HOME name `folder` (made when needed, removed
  // with the object's owner), WINEPREFIX is empty. Windows: this process's
  // HKEY_CURRENT_USER is a fresh key of its own, removed with the object.
  explicit PrivateUserStore(std::filesystem::path folder);
  ~PrivateUserStore();
  PrivateUserStore(const PrivateUserStore&) = delete;
  PrivateUserStore& operator=(const PrivateUserStore&) = delete;

  // Linux: the file in which the folder is remembered.
  [[nodiscard]] std::filesystem::path file() const { return folder_ / "tarnwick" / "last-folder"; }

 private:
  std::filesystem::path folder_;
  [[maybe_unused]] std::uintptr_t key_ = 0;  // Windows: the key standing in for HKEY_CURRENT_USER
};

}  // namespace testing_support
