// Unwritable on Windows: the read-only attribute.
#include <windows.h>

#include "support/unwritable.h"

namespace testing_support {

Unwritable::Unwritable(std::filesystem::path file) : file_(std::move(file)) {
  if (!file_.empty()) SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY);
}

Unwritable::~Unwritable() {
  if (!file_.empty()) SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::error_code unwritable_error() { return {ERROR_FILE_READ_ONLY, std::system_category()}; }

}  // namespace testing_support
