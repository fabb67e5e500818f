// The words of an error, the same on every platform where the words are ours
// or the C libraries agree.
#include <gtest/gtest.h>

#include <future>

#include "platform/files.h"

namespace platform {
namespace {

TEST(Describe, GivesWordsForEveryKindOfCode) {
  struct {
    const char* what;
    std::error_code error;
    std::string want;
  } cases[] = {
      {"no error", {}, ""},
      {"ours", make_error_code(file_errc::dot_name), "name begins with a dot"},
      {"a C library code", std::make_error_code(std::errc::no_such_file_or_directory), "No such file or directory"},
      {"another", std::make_error_code(std::errc::permission_denied), "Permission denied"},
      // Windows' C library knows no ECANCELED: the words are ours there.
      {"one Windows' C library does not know", std::make_error_code(std::errc::operation_canceled),
       "Operation canceled"},
      {"one no C library knows", {4000, std::generic_category()}, "C library error 4000"},
      {"another library's", std::make_error_code(std::future_errc::no_state), "No associated state"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(describe(c.error), c.want);
  }
}

}  // namespace
}  // namespace platform
