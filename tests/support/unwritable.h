// Makes a file one that no write may replace, for as long as the object lives:
// immutable where the process may set that (root on Linux), else read-only.
#pragma once

#include <filesystem>
#include <system_error>

namespace testing_support {

class Unwritable {
 public:
  // An empty path makes nothing unwritable.
  explicit Unwritable(std::filesystem::path file);
  ~Unwritable();
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

 private:
  std::filesystem::path file_;
};

// What a write of an Unwritable file fails with, as this platform reports it
// (a code of the same FailureKind).
[[nodiscard]] std::error_code unwritable_error();

}  // namespace testing_support
