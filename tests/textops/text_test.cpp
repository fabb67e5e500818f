#include "textops/text.h"

#include <gtest/gtest.h>

#include "fuzz/reference_text.h"
#include "textops/codepage.h"
#include "textops/text_scan.h"

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace textops {
namespace {

using std::nullopt;
using Pieces = std::vector<std::string>;

TEST(TextMid, CutsByBytesWithinTheText) {
  struct {
    std::string text;
    int start, length;
    std::string want;
  } cases[] = {
      {"abc", 2, 5, "bc"}, {"abc", 0, 2, ""},           {"abc", 4, 1, ""},  {"abc", 2, 0, ""},
      {"abc", 3, 1, "c"},  {"abc", 1, -1, ""},          {"abc", -2, 9, ""}, {"abc", 1, INT32_MAX, "abc"},
      {"", 1, 1, ""},      {"\xB0\xA1x", 2, 1, "\xA1"},  // cuts a two-byte character in two
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.start) + " len " + std::to_string(c.length));
    EXPECT_EQ(text_mid(c.text, c.start, c.length), c.want);
  }
}

TEST(TextFind, PositionsCountFromTheWholeText) {
  struct {
    std::string text, needle;
    std::optional<int> start;
    bool ignore_case;
    int want;
  } cases[] = {
      {"abcabc", "c", nullopt, false, 3},
      {"abcabc", "c", 4, false, 6},
      {"abcabc", "c", 0, false, 3},
      {"abcabc", "c", -5, false, 3},
      {"abcabc", "c", 1, false, 3},
      {"abcabc", "x", nullopt, false, -1},
      {"abcabc", "abcabcd", nullopt, false, -1},
      {"abcabc", "bc", 6, false, -1},  // fewer bytes left than the needle
      {"abc", "c", 4, false, -1},
      {"abc", "c", 3, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.needle);
    EXPECT_EQ(text_find(c.text, c.needle, c.start, c.ignore_case), c.want);
  }
}

TEST(TextFind, EmptyNeedleAndEmptyText) {
  struct {
    std::string text, needle;
    std::optional<int> start;
    int want;
  } cases[] = {
      {"", "", nullopt, -1}, {"", "a", nullopt, -1}, {"abc", "", nullopt, 1},
      {"abc", "", 3, 1},     {"abc", "", 4, -1},     {"abc", "", -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "' / '" + c.needle + "' from " + (c.start ? std::to_string(*c.start) : "-"));
    EXPECT_EQ(text_find(c.text, c.needle, c.start), c.want);
  }
}

TEST(TextFind, LetterCaseFoldsAsciiOnly) {
  struct {
    std::string text, needle;
    bool ignore_case;
    int want;
  } cases[] = {
      {"ABC", "b", false, -1},
      {"ABC", "b", true, 2},
      {"abc", "BC", true, 2},
      {"a[c", "{", true, -1},               // [ and { differ by 0x20 but are no letters
      {"x\xC1\xC2", "\xE1\xE2", true, -1},  // bytes 0x80-0xFF never fold
      {"x\xC1\xC2", "\xC1\xC2", false, 2},
      {"xyz@", "`", true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.needle + (c.ignore_case ? " (ignore case)" : ""));
    EXPECT_EQ(text_find(c.text, c.needle, nullopt, c.ignore_case), c.want);
  }
}

TEST(TextFind, MatchesOnlyAtCharacterStarts) {
  struct {
    std::string text, needle;
    std::optional<int> start;
    bool ignore_case;
    int want;
  } cases[] = {
      // 0xB0 0x41 is one character: the second byte is no candidate.
      {"\xB0\x41\x41", "\x41", nullopt, false, 3},
      {"\xB0\x41\x41", "\x61", nullopt, true, 3},
      {"\xB0\x41", "\x41", nullopt, false, -1},
      // A trail byte equal to the backslash.
      {"\xD5\x5C\\", "\\", nullopt, false, 3},
      // Runs of lead bytes pair up from the scan's start byte.
      {"\x81\x81\x81\x81"
       "A",
       "A", nullopt, false, 5},
      {"\x81\x81\x81"
       "AA",
       "A", nullopt, false, 5},
      // Starting inside a character makes its second byte a character start.
      {"\xB0\x41\x41", "\x41", 2, false, 2},
      // A final byte 0x80-0xFF is a character of its own.
      {"ab\xC8", "\xC8", nullopt, false, 3},
      // A match may end in the middle of a character.
      {"a\xB0\xA1", "a\xB0", nullopt, false, 1},
      // 0x80 and 0xFF lead as well.
      {"\x80"
       "A"
       "\xFF"
       "AA",
       "A", nullopt, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " / " + ::testing::PrintToString(c.needle));
    EXPECT_EQ(text_find(c.text, c.needle, c.start, c.ignore_case), c.want);
  }
}

TEST(TextFind, FindsAfterManyCandidatesInsideCharacters) {
  // Every "A" but the last is the second byte of a character: the scan must
  // keep its character boundary across long runs of misses.
  std::string text;
  for (int i = 0; i < 1000; ++i)
    text +=
        "\xB0"
        "A"
        "x";
  text +=
      "\xB0\xB0"
      "A";
  EXPECT_EQ(text_find(text, "A"), static_cast<int>(text.size()));
  EXPECT_EQ(text_find(text, "Ax"), -1);  // 1000 byte matches, all at second bytes
}

TEST(TextFind, LooksForTheRarestBytesAtCharacterStartsOnly) {
  const std::string entry = "<entry name=\"markets\" type=\"STRING\">";
  const std::string lead = "\xB0";
  struct {
    std::string text, needle;
    bool ignore_case;
    int want;
  } cases[] = {
      // The needle's first byte is the second byte of a character: only the
      // later occurrence begins one, whichever byte the scan looks for.
      {lead + "<e" + "<e", "<e", false, 4},
      {lead + entry + "x" + entry, entry, true, 2 + static_cast<int>(entry.size()) + 1},
      {lead + "\"STRING\">", "\"STRING\">", true, -1},
      // Its rarest byte ("k") comes after other bytes, in either case.
      {"<entry name=\"marKets\" type=\"STRING\">", entry, true, 1},
      {"<ENTRY NAME=\"MARKETS\" TYPE=\"string\">", entry, true, 1},
      {"<ENTRY NAME=\"MARKETS\" TYPE=\"string\">", entry, false, -1},
      {"kxk", "xk", false, 2},
      // A byte that differs from a letter in bit 0x20 alone is no letter of it.
      {"\x1C", "<", true, -1},
      {"@`", "`", true, 2},
      {"k\xCBK", "\xCB", true, 2},
      // Candidates at second bytes all along a long run of double-byte
      // characters, the match after them.
      {std::string(200, '\xCB') + "K", "k", true, 201},
      {"\xCB" + std::string(200, '\xCB') + "K", "k", true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " / " + ::testing::PrintToString(c.needle));
    EXPECT_EQ(text_find(c.text, c.needle, nullopt, c.ignore_case), c.want);
  }
}

// The scans take 16 to 64 bytes at a time and one or two bytes of the needle
// to find candidates: held against the plain model over texts long enough
// for every width, with needles taken from the text (letter case changed at
// random) at every distance from its start and end, so that matches land at
// character starts and inside characters alike.
TEST(TextFind, AgreesWithThePlainModelOverLongTexts) {
  const std::string alphabet =
      "aAkK<>\"= \xB0\xA1\x80\xFF"
      "0\x1C";
  std::mt19937 random(7);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 4000; ++round) {
    std::string text(pick(300), ' ');
    for (char& c : text) c = alphabet[pick(alphabet.size())];
    std::string needle;
    if (!text.empty() && pick(4) != 0) {
      const std::size_t at = pick(text.size());
      needle = text.substr(at, 1 + pick(8));
      for (char& c : needle) {
        if (pick(3) == 0 && ((c | 0x20) == 'a' || (c | 0x20) == 'k')) c = static_cast<char>(c ^ 0x20);
      }
    } else {
      needle.resize(1 + pick(4));
      for (char& c : needle) c = alphabet[pick(alphabet.size())];
    }
    const std::optional<int> start =
        pick(3) == 0 ? std::optional<int>(static_cast<int>(pick(text.size() + 2))) : std::nullopt;
    for (const bool ignore_case : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(text) + " / " + ::testing::PrintToString(needle));
      ASSERT_EQ(text_find(text, needle, start, ignore_case), reference::find(text, needle, start, ignore_case));
      ASSERT_EQ(text_replace(text, needle, "#", start, nullopt, !ignore_case),
                reference::replace(text, needle, "#", start, nullopt, !ignore_case));
    }
    ASSERT_EQ(text_split(text, needle), reference::split(text, needle, nullopt));
    ASSERT_EQ(text_between(text, needle, needle.substr(0, 1)), reference::between(text, needle, needle.substr(0, 1)));
  }
}

TEST(Needle, FindsWhatFindAtCharStartFindsAtEveryStart) {
  // One needle made ready and used from many starts, as the split uses it.
  const std::string text = "\xB0<s<section name=\xCB<section name=x<SECTION NAME=";
  const Needle exact("<section name=", false), folded("<section name=", true);
  for (std::size_t from = 0; from <= text.size(); ++from) {
    SCOPED_TRACE(from);
    EXPECT_EQ(exact.find_in(text, from), find_at_char_start(text, "<section name=", from, false));
    EXPECT_EQ(folded.find_in(text, from), find_at_char_start(text, "<section name=", from, true));
  }
  EXPECT_EQ(exact.find_in(text, 0), 3u);
  // The second is the second byte of 0xCB's character, unless a scan starts
  // right at it; the third differs in letter case.
  EXPECT_EQ(exact.find_in(text, 4), std::string_view::npos);
  EXPECT_EQ(exact.find_in(text, 18), 18u);
  EXPECT_EQ(folded.find_in(text, 4), 33u);
}

TEST(TextReplace, OnePassFromLeftToRight) {
  struct {
    std::string text, old_text;
    std::optional<std::string> new_text;
    std::optional<int> start, count;
    bool case_sensitive;
    std::string want;
  } cases[] = {
      {"a    b", "  ", " ", nullopt, nullopt, true, "a  b"},
      {"a   b", "  ", " ", nullopt, nullopt, true, "a  b"},
      {"x", "x", "", nullopt, nullopt, true, ""},
      {"xyx", "x", nullopt, nullopt, nullopt, true, "y"},
      {"AbAB", "ab", "-", nullopt, nullopt, false, "--"},
      {"AbAB", "ab", "-", nullopt, nullopt, true, "AbAB"},
      {"cabd", "ab", "x", nullopt, nullopt, true, "cxd"},
      {"abc", "abc", "XYZW", nullopt, nullopt, true, "XYZW"},
      {"abc", "", "x", nullopt, nullopt, true, "abc"},
      {"", "a", "x", nullopt, nullopt, true, ""},
      // The new text is never scanned again.
      {"aa", "a", "aa", nullopt, nullopt, true, "aaaa"},
      {"aab", "ab", "b", nullopt, nullopt, true, "ab"},
      // Counts: absent and negative mean no limit, 0 means none.
      {"aaaa", "a", "b", nullopt, 2, true, "bbaa"},
      {"aaaa", "a", "b", nullopt, -1, true, "bbbb"},
      {"aaaa", "a", "b", nullopt, 0, true, "aaaa"},
      // Start positions keep the bytes in front unchanged.
      {"aaaa", "a", "b", 3, nullopt, true, "aabb"},
      {"aaaa", "a", "b", 5, nullopt, true, "aaaa"},
      {"aaaa", "a", "b", -3, nullopt, true, "bbbb"},
      // Occurrences that begin at a second byte stay; a final lead byte is kept.
      {"\xB0"
       "AA\xC8",
       "A", "-", nullopt, nullopt, true,
       "\xB0"
       "A-\xC8"},
      {"\xB0"
       "aA",
       "A", "-", nullopt, nullopt, false,
       "\xB0"
       "a-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " / " + c.old_text);
    const std::optional<std::string_view> new_text =
        c.new_text ? std::optional<std::string_view>(*c.new_text) : nullopt;
    EXPECT_EQ(text_replace(c.text, c.old_text, new_text, c.start, c.count, c.case_sensitive), c.want);
  }
}

TEST(TextReplace, DefaultsIgnoreLetterCase) {
  // The flag is "case-sensitive", false when absent: the opposite sense of
  // text_find's flag, so a call without it folds letters.
  EXPECT_EQ(text_replace("AbAB", "ab", "-"), "--");
  EXPECT_EQ(text_replace("AbAB", "ab"), "");
}

TEST(TextSplit, PiecesBetweenDelimiters) {
  const std::string hundred(100, ' ');
  struct {
    std::string text;
    std::optional<std::string> delimiter;
    std::optional<int> max;
    Pieces want;
  } cases[] = {
      {"a,,b,", nullopt, nullopt, {"a", "", "b"}},
      {",", ",", nullopt, {""}},
      {",a", ",", nullopt, {"", "a"}},
      {"", ",", nullopt, {}},
      {"abc", "", nullopt, {"abc"}},
      {"abc", ",", nullopt, {"abc"}},
      {"a,b,c", ",", 2, {"a", "b"}},
      {"a,b,c", ",", -1, {}},
      {"a,b,c", ",", 0, {}},
      {"a,b", ",", 5, {"a", "b"}},
      {"a::b", "::", nullopt, {"a", "b"}},
      {"\xB0"
       "A",
       "A",
       nullopt,
       {"\xB0"
        "A"}},
      {"\xB0"
       "AxA",
       "A",
       nullopt,
       {"\xB0"
        "Ax"}},
      {"\xB0"
       "aA",
       "a",
       nullopt,
       {"\xB0"
        "aA"}},  // always the exact rule
      {"name" + hundred + "SH", hundred, nullopt, {"name", "SH"}},
      {hundred + "SH", hundred, nullopt, {"", "SH"}},
      {"name" + hundred, hundred, nullopt, {"name"}},
      {"name " + hundred + "SH", hundred, nullopt, {"name", " SH"}},
      {"a" + hundred + "b" + hundred + "c", hundred, nullopt, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const std::optional<std::string_view> delimiter =
        c.delimiter ? std::optional<std::string_view>(*c.delimiter) : nullopt;
    EXPECT_EQ(text_split(c.text, delimiter, c.max), c.want);
  }
}

TEST(TextSpacesJoinCompare, ByteRules) {
  EXPECT_EQ(text_spaces(100), std::string(100, ' '));
  EXPECT_EQ(text_spaces(0), "");
  EXPECT_EQ(text_spaces(-3), "");
  EXPECT_EQ(text_join({"a", "", "bc"}), "abc");
  EXPECT_EQ(text_join({"", ""}), "");

  struct {
    std::string a, b;
    int want;
  } cases[] = {
      {"", "", 0},       {"a", "", 1},       {"", "a", -1},   {"\x80", "a", 1},
      {"ab", "abc", -1}, {"abc", "abd", -1}, {"b", "abc", 1}, {"\xFF", "\x7F", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    EXPECT_EQ(text_compare(c.a, c.b), c.want);
  }
}

TEST(TextBetween, RightMarkerAfterFirstLeftMarker) {
  struct {
    std::string text, left, right, want;
  } cases[] = {
      {"x>>y<z", ">", "<", ">y"},     {"<A>v</a>", "<a>", "</A>", "v"}, {"<a>v</A>", "<A>", "</a>", "v"},
      {"<x>y", "<x>", "</x>", ""},    {"</x><x>y", "<x>", "</x>", ""},  // the earlier right marker does not count
      {"<x></x>", "<x>", "</x>", ""}, {"no marker", "<x>", "</x>", ""}, {"\"SH\" rest\"", "\"", "\"", "SH"},
      {"a>b>c", ">", ">", "b"},  // the left marker's own bytes are not the right one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_between(c.text, c.left, c.right), c.want);
  }
}

TEST(BytesAndText, StopAtTheFirstZeroByte) {
  using namespace std::string_literals;
  EXPECT_EQ(bytes_to_text("a\0b"s), "a");
  EXPECT_EQ(bytes_to_text("\0a"s), "");
  EXPECT_EQ(bytes_to_text(""), "");
  EXPECT_EQ(bytes_to_text("\r\n\xB0\xA1"), "\r\n\xB0\xA1");
  const std::string text = "abc\xB0";
  const Bytes bytes = text_to_bytes(text);
  EXPECT_EQ(bytes.size(), 4u);
  EXPECT_EQ(bytes, text);
  EXPECT_EQ(text_to_bytes(bytes_to_text(bytes)), bytes);
}

TEST(TextFoldCase, FoldsEveryCasedLetterOfTheCodePage) {
  // The pairs by their Unicode code points, converted here apart from the
  // byte arithmetic of the fold: the Roman numerals one to ten, full-width
  // Latin, Greek (no final sigma in the code page) and Cyrillic.
  struct Range {
    char32_t upper, lower;
    int count;
  };
  const Range ranges[] = {{0x2160, 0x2170, 10}, {0xFF21, 0xFF41, 26}, {0x391, 0x3B1, 17},
                          {0x3A3, 0x3C3, 7},    {0x410, 0x430, 32},   {0x401, 0x451, 1}};
  auto cp936_of = [](char32_t c) {
    std::string utf8;
    if (c < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    return utf8_to_cp936(utf8).value();
  };
  std::set<std::string> lowers;
  for (const Range& r : ranges) {
    for (int i = 0; i < r.count; ++i) {
      const std::string upper = cp936_of(r.upper + i), lower = cp936_of(r.lower + i);
      SCOPED_TRACE(testing::PrintToString(lower));
      EXPECT_EQ(text_fold_case(lower), upper);
      EXPECT_EQ(text_fold_case(upper), upper);
      EXPECT_TRUE(text_equal_ignoring_case(lower, upper));
      lowers.insert(lower);
    }
  }
  EXPECT_EQ(lowers.size(), 93u);
  // Every other double-byte character stays as it is.
  int folded = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int second = 0x40; second <= 0xFE; ++second) {
      const std::string c{static_cast<char>(lead), static_cast<char>(second)};
      if (text_fold_case(c) == c) continue;
      ++folded;
      EXPECT_TRUE(lowers.count(c)) << testing::PrintToString(c) << " folds but is no lower-case letter";
    }
  }
  EXPECT_EQ(folded, 93);
}

TEST(TextFoldCase, FoldsAtCharacterStartsOnly) {
  struct {
    std::string text, want;
  } cases[] = {
      {"sh", "SH"},
      {"Sh-1.z", "SH-1.Z"},
      {"", ""},
      {"\xA3\x61", "\xA3\x61"},      // "a" as a second byte is no letter
      {"\xB0\xA1sh", "\xB0\xA1SH"},  // after a Chinese character
      {"x\xA3", "X\xA3"},            // a lone last byte stays
      {"\xA3\xE1\xA3\xC1", "\xA3\xC1\xA3\xC1"},
      {"\xA7\xD7", "\xA7\xA7"},  // ё
      {"\xA2\xAB", "\xA2\xAB"},  // past ⅹ: no Roman numeral
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(text_fold_case(c.text), c.want);
  }
  EXPECT_TRUE(text_equal_ignoring_case("sh", "SH"));
  EXPECT_FALSE(text_equal_ignoring_case("sh", "SZ"));
  EXPECT_FALSE(text_equal_ignoring_case("sh", "sh "));
  EXPECT_FALSE(text_equal_ignoring_case("\xA3\x61", "\xA3\x41")) << "second bytes are compared as they are";
}

}  // namespace
}  // namespace textops
