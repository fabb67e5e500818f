// Failures with their reasons: the file layer returns the std::error_code of
// the system call that failed ({errno, generic_category} on POSIX,
// {GetLastError(), system_category} on Windows), or one of its own refusals
// below, and Result<T> where a value comes back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

namespace platform {

// Refusals of the file layer that no system call reports.
enum class file_errc {
  not_a_regular_file = 1,  // a folder, device, FIFO or socket where a file was expected
  too_large,               // more than 2^31 - 1 bytes, or more than the memory available
  bad_path,                // empty, or not code page 936 text this platform can spell
  refused_path,            // a bare drive, "." or "..", where a folder inside was expected
  changed,                 // the file no longer holds the bytes the caller last saw
  mount_point,             // another file system is mounted there
  resolves_elsewhere,      // the platform resolves the name to another place (a link it hides)
  moved,                   // a folder was moved away while it was being emptied
  busy,                    // another copy of this program is writing the file
  dot_name,                // kept on purpose: the name begins with a dot
  unsteady,                // the file kept changing while it was read
  in_use_folder,           // the folder is also the data folder of a market in use
};

[[nodiscard]] const std::error_category& file_category();
[[nodiscard]] std::error_code make_error_code(file_errc e);

namespace detail {
[[noreturn]] inline void value_of_failure(const std::error_code& error) {
  std::fprintf(stderr, "tarnwick: the value of a failed result was read (%s)\n", error.message().c_str());
  std::abort();
}
}  // namespace detail

// Either a value or the reason there is none; never both, never neither. An
// error_code that holds no error is no reason: a result built from one holds
// std::errc::state_not_recoverable instead, so that it still reads as the
// failure it was meant to be (as abseil's StatusOr does with an OK status).
// Reading the value of a failure stops the program with a message: it is a
// bug in the caller, not a state to go on from.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(std::error_code error) : error_(error ? error : std::make_error_code(std::errc::state_not_recoverable)) {}
  Result(file_errc error) : error_(make_error_code(error)) {}

  [[nodiscard]] bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }
  // The reason; the empty error_code for a value.
  [[nodiscard]] std::error_code error() const { return error_; }

  T& value() & { return checked(); }
  const T& value() const& { return checked(); }
  T&& value() && { return std::move(checked()); }
  T& operator*() & { return checked(); }
  const T& operator*() const& { return checked(); }
  T&& operator*() && { return std::move(checked()); }
  T* operator->() { return &checked(); }
  const T* operator->() const { return &checked(); }
  // The value, or `fallback` after a failure.
  T value_or(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }

 private:
  T& checked() {
    if (!value_) detail::value_of_failure(error_);
    return *value_;
  }
  const T& checked() const {
    if (!value_) detail::value_of_failure(error_);
    return *value_;
  }

  std::optional<T> value_;
  std::error_code error_;
};

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::file_errc> : std::true_type {};
