// Failures with their reasons: the file layer returns the std::error_code of
// the system call that failed ({errno, generic_category} on POSIX,
// {GetLastError(), system_category} on Windows), or one of its own refusals
// below, and Result<T> where a value comes back.
#pragma once

#include <optional>
#include <system_error>
#include <utility>

namespace platform {

// Refusals of the file layer that no system call reports.
enum class file_errc {
  not_a_regular_file = 1,  // a folder, device, FIFO or socket where a file was expected
  too_large,               // more than 2^31 - 1 bytes
  bad_path,                // empty, or not code page 936 text this platform can spell
  refused_path,            // a bare drive, "." or "..", where a folder inside was expected
  changed,                 // the file no longer holds the bytes the caller last saw
  mount_point,             // another file system is mounted there
  resolves_elsewhere,      // the platform resolves the name to another place (a link it hides)
  moved,                   // a folder was moved away while it was being emptied
  busy,                    // another copy of this program is writing the file
  dot_name,                // kept on purpose: the name begins with a dot
};

[[nodiscard]] const std::error_category& file_category();
[[nodiscard]] std::error_code make_error_code(file_errc e);

// Either a value or the reason there is none. Built from a non-zero
// error_code for a failure.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(std::error_code error) : error_(error) {}
  Result(file_errc error) : error_(make_error_code(error)) {}

  [[nodiscard]] bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  [[nodiscard]] std::error_code error() const { return error_; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The value, or `fallback` after a failure.
  T value_or(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }

 private:
  std::optional<T> value_;
  std::error_code error_;
};

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::file_errc> : std::true_type {};
