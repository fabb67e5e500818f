// PrivateUserStore on POSIX systems: the user's configuration folder is the
// test's own, and so is the home the picker looks for Wine prefixes in.
#include "support/child_process.h"
#include "support/user_store.h"

namespace testing_support {

PrivateUserStore::PrivateUserStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  set_environment("XDG_CONFIG_HOME", folder_.string());
  set_environment("HOME", folder_.string());
  set_environment("WINEPREFIX", "");
}

PrivateUserStore::~PrivateUserStore() = default;

}  // namespace testing_support
