// What a Result promises: a value or a real reason, never both and never
// neither, and no quiet read of a value that is not there.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Result, HoldsAValueOrARealReason) {
  const Result<std::string> value(std::string("bytes"));
  EXPECT_TRUE(value.has_value());
  EXPECT_EQ(*value, "bytes");
  EXPECT_FALSE(value.error()) << "a value carries no reason";

  const Result<std::string> failure(make_error_code(file_errc::changed));
  EXPECT_FALSE(failure.has_value());
  EXPECT_EQ(failure.error(), file_errc::changed);

  // A reason that is no error must not turn a failure into something that
  // looks like success.
  const Result<std::string> no_reason{std::error_code{}};
  EXPECT_FALSE(no_reason.has_value());
  EXPECT_TRUE(no_reason.error());
  EXPECT_EQ(no_reason.error(), std::make_error_code(std::errc::state_not_recoverable));
}

TEST(ResultDeathTest, ReadingTheValueOfAFailureStopsWithAMessage) {
  const Result<std::string> failure(make_error_code(file_errc::busy));
  EXPECT_DEATH((void)failure.value(), "value of a failed result was read");
  EXPECT_DEATH((void)*failure, "value of a failed result was read");
  EXPECT_DEATH((void)failure->size(), "value of a failed result was read");
  EXPECT_EQ(Result<std::string>(make_error_code(file_errc::busy)).value_or("fallback"), "fallback");
}

TEST(FileErrors, CompareByCategoryNotByNumber) {
  // file_errc::too_large is 2, as ENOENT and ERROR_FILE_NOT_FOUND are: equal
  // numbers of other categories are other errors.
  EXPECT_NE(make_error_code(file_errc::too_large), std::error_code(2, std::generic_category()));
  EXPECT_NE(make_error_code(file_errc::too_large), std::error_code(2, std::system_category()));
  EXPECT_EQ(make_error_code(file_errc::too_large), file_errc::too_large);
}

}  // namespace
}  // namespace platform
