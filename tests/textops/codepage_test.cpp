#include "textops/codepage.h"

#include <gtest/gtest.h>

namespace textops {
namespace {

TEST(Codepage936, ConvertsBothWaysExactly) {
  struct {
    std::string cp936, utf8;
  } cases[] = {
      {"", ""},
      {"Tarnwick", "Tarnwick"},
      {"\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xCA\xD0\xB3\xA1", "正在使用市场"},
      {"\x80", "\xE2\x82\xAC"},  // the euro sign: code page 936, not GB18030
      {"\x81\x5C", "乗"},        // second byte 0x5C, the backslash's value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(cp936_to_utf8(c.cp936), c.utf8);
    EXPECT_EQ(utf8_to_cp936(c.utf8), c.cp936);
  }
}

TEST(Codepage936, RejectsWhatItCannotConvert) {
  struct {
    std::string bytes;
    bool from_cp936;
  } cases[] = {
      {"\xB0", true},       // a lead byte with nothing after it
      {"a\xB0\x20", true},  // a lead byte with a byte that is no second byte
      {"\xFF\xFF", true},
      {"\xC3", false},              // truncated UTF-8
      {"\xF0\x9F\x98\x80", false},  // an emoji has no code page 936 form
      {"\xED\xA0\x80", false},      // a UTF-8 encoded surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(c.from_cp936 ? cp936_to_utf8(c.bytes) : utf8_to_cp936(c.bytes), std::nullopt);
  }
}

TEST(Codepage936, DisplayReplacesOnlyTheBadCharacter) {
  EXPECT_EQ(cp936_to_utf8_for_display("\xD5\xFD"
                                      "a\xFF\xFF"
                                      "b"),
            "正a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(cp936_to_utf8_for_display("ok\xB0"), "ok\xEF\xBF\xBD");
  EXPECT_EQ(cp936_to_utf8_for_display("\xD5\xFD"), "正");
}

TEST(Codepage936, NamesWhatItCannotConvert) {
  struct {
    std::string utf8, shown;
  } cases[] = {
      {"SH", "SH"},
      {"中证", "\xD6\xD0\xD6\xA4"},
      {"SH\xF0\x9F\x98\x80x", "SH<U+1F600>x"},  // an emoji
      {"\xC3\xB1", "<U+00F1>"},                 // ñ has no code page 936 form
      {"a\xFF"
       "b",
       "a<0xFF>b"},                  // no UTF-8 at all
      {"\xC3(", "<0xC3>("},          // a lead byte without its second
      {"\xE4\xB8", "<0xE4><0xB8>"},  // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.utf8));
    EXPECT_EQ(utf8_to_cp936_for_display(c.utf8), c.shown);
  }
}

}  // namespace
}  // namespace textops

TEST(Utf8, IsValidOnlyAsTheStandardAllowsIt) {
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"", true},
      {"/home/交易员/.wine/drive_c", true},
      {"\xF0\x9F\x98\x80", true},   // past the basic plane
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last there is
      {"\xC0\xAF", false},          // an overlong "/"
      {"\xE0\x80\xAF", false},      // the same, three bytes long
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE4\xBA", false},          // cut short
      {"\x80", false},              // a continuation with no lead
      {"\xD6\xD0\xCE\xC4", false},  // code page 936's 中文
  };
  for (const auto& c : cases) EXPECT_EQ(textops::valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}
