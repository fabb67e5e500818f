// Unwritable on Windows: the read-only attribute. Unreadable: a handle that
// shares nothing.
#include <windows.h>

#include "support/unwritable.h"

namespace testing_support {

Unwritable::Unwritable(std::filesystem::path file) : file_(std::move(file)) {
  // An empty path is skipped here and in the destructor, so such an object touches no file.
  if (!file_.empty()) SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY);
}

Unwritable::~Unwritable() {
  if (!file_.empty()) SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::error_code unwritable_error() { return {ERROR_FILE_READ_ONLY, std::system_category()}; }

Unreadable::Unreadable(std::filesystem::path file) : file_(std::move(file)) {
  // Share mode 0 makes later opens fail while this handle lives. FILE_FLAG_BACKUP_SEMANTICS is
  // what lets CreateFileW open a folder as well as a file.
  HANDLE held =
      CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (held != INVALID_HANDLE_VALUE) saved_ = reinterpret_cast<std::uintptr_t>(held);
}

Unreadable::~Unreadable() {
  // 0 stands for a handle that was never obtained.
  if (saved_) CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(saved_)));
}

ReadOnlyMedium::ReadOnlyMedium(const std::filesystem::path& file) : place_(file) {
  const DWORD had = GetFileAttributesW(place_.c_str());
  // The attribute is added to those the file had, so hidden or archive flags survive.
  if (had == INVALID_FILE_ATTRIBUTES || !SetFileAttributesW(place_.c_str(), had | FILE_ATTRIBUTE_READONLY)) {
    why_not_ = "the read-only attribute was refused";
    return;
  }
  // A DWORD stored in 64 signed bits is never negative, which keeps the initial -1 free to mean
  // nothing to undo.
  undo_ = had;
}

ReadOnlyMedium::~ReadOnlyMedium() {
  if (undo_ >= 0) SetFileAttributesW(place_.c_str(), static_cast<DWORD>(undo_));
}

}  // namespace testing_support
