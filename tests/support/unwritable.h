// Makes a file one that no write may replace, for as long as the object lives:
// immutable where the process may set that (root on Linux), else read-only.
// And one that this thread cannot read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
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

// The folder holding `file` on a read-only medium, for as long as the object
// lives: on Linux a read-only bind mount of it in a mount namespace of this
// thread's own (root only: made() is false where the namespace or the mount
// is refused, and says why); on Windows the file's read-only attribute, which
// is what Windows users meet.
class ReadOnlyMedium {
 public:
  explicit ReadOnlyMedium(const std::filesystem::path& file);
  ~ReadOnlyMedium();
  ReadOnlyMedium(const ReadOnlyMedium&) = delete;
  ReadOnlyMedium& operator=(const ReadOnlyMedium&) = delete;
  [[nodiscard]] bool made() const { return why_not_.empty(); }
  [[nodiscard]] const std::string& why_not() const { return why_not_; }

 private:
  std::filesystem::path place_;
  std::string why_not_;
  // What the platform needs to undo it: the namespace to go back to, or the
  // attributes the file had.
  std::int64_t undo_ = -1;
};

// A file (or folder) this thread cannot open to read, for as long as the object lives: on
// Linux no permission (the mode bits cleared and, for root, the capabilities
// that read past them taken out of this thread's effective set: EACCES); on
// Windows held open by another handle that shares nothing (a sharing
// violation, as when the terminal holds it).
class Unreadable {
 public:
  explicit Unreadable(std::filesystem::path file);
  ~Unreadable();
  Unreadable(const Unreadable&) = delete;
  Unreadable& operator=(const Unreadable&) = delete;

 private:
  std::filesystem::path file_;
  std::uint64_t saved_ = 0;  // what the platform needs to undo it
};

}  // namespace testing_support
