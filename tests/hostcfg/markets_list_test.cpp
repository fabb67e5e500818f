// The markets entry as a value: whole codes, removal, appending, the tidy
// spacing and the codes in order, byte for byte.
#include "hostcfg/markets_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "textops/text.h"

namespace hostcfg {
namespace {

TEST(MarketsList, FindsAndRemovesOnlyWholeCodes) {
  struct {
    std::string list, code;
    bool in;
    std::string removed;
  } cases[] = {
      {"A B C", "B", true, "A  C"},
      {"A B C", "A", true, " B C"},
      {"A B C", "C", true, "A B "},
      {"AB ABC", "BC", false, "AB ABC"},
      {"AB ABC", "AB", true, " ABC"},
      {"A X X B", "X", true, "A   B"},
      {"SH", "SH", true, ""},
      {"SH", "", false, "SH"},
      {"", "SH", false, ""},
      {"sh", "SH", false, "sh"},
      {"A B C", "A B", true, " C"},
      {"AA B C", "A B", false, "AA B C"},
      {"  SH  ", "SH", true, "    "},
      {"\xB0 A", "A", true, "\xB0 "},        // a space byte ends a piece even as a second byte
      {"A\tB\r\nC", "B", true, "A\t\r\nC"},  // tabs and line ends separate like spaces
      {"A\nB", "A\nB", true, ""},
      {"AB\tC", "B", false, "AB\tC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list + " / " + c.code);
    MarketsList list(c.list);
    EXPECT_EQ(list.contains(c.code), c.in);
    EXPECT_EQ(WholeCodes(c.list).contains(c.code), c.in);
    list.remove(c.code);
    EXPECT_EQ(list.text(), c.removed);
  }
}

TEST(MarketsList, TidyHalvesRunsAndTrimsOneSpaceAtEitherEnd) {
  struct {
    std::string edited, want;
  } cases[] = {
      {"A  C", "A C"},
      {" B C", "B C"},
      {"A B ", "A B"},
      {"A B C D", "A B C D"},
      {"A   B", "A  B"},
      {"A    B", "A  B"},
      {"  A  ", "A"},
      {"", ""},
      {" ", ""},
      {"A\tB", "A B"},
      {"A\r\nB", "A B"},
      {"A\r\n\r\nB", "A  B"},
      {"\tA\n", "A"},
      {"  ", ""},
      // Only the ends lose a space: codes holding "<" or ">" keep theirs, and
      // a last byte that begins a character empties nothing.
      {"A<B C", "A<B C"},
      {"a> b", "a> b"},
      {"b <c ", "b <c"},
      {"A B\xB0", "A B\xB0"},
      {" A \xB0", "A \xB0"},
      {"A\xB0 ", "A\xB0 "},  // that space is the second byte of a character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edited);
    MarketsList list(c.edited);
    list.tidy();
    EXPECT_EQ(list.text(), c.want);
  }
}

// The edits work in place on a buffer of the list's own: held against the
// plain way of making the same bytes (a copy for each step, the halving by
// text_replace) over random lists of separators, codes and double-byte
// characters, and copies made before an edit keep the bytes they had.
TEST(MarketsList, EditsInPlaceGiveTheBytesOfThePlainWay) {
  const std::string pieces[] = {" ", "  ", "\t", "\r\n", "A", "AB", "\xB0", "\xB0 ", "<", ">"};
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 12); i > 0; --i) text += pieces[random() % std::size(pieces)];
    const std::string code = random() % 2 ? "A" : "AB";
    std::string want = text;
    // remove: every whole occurrence, as MarketsList(text) finds them.
    MarketsList plain(text);
    plain.remove(code);
    want = std::string(plain.text());
    std::replace_if(want.begin(), want.end(), is_code_separator, ' ');
    want = textops::text_replace(want, "  ", " ", std::nullopt, std::nullopt, true);
    std::size_t last = 0;
    for (std::size_t at = 0; at < want.size(); at += textops::char_width(want, at)) last = at;
    if (!want.empty() && last == want.size() - 1 && want.back() == ' ') want.pop_back();
    if (!want.empty() && want.front() == ' ') want.erase(0, 1);

    const MarketsList viewed = MarketsList::viewing(text);
    MarketsList list = viewed;
    const MarketsList before = list;
    list.remove(code);
    const MarketsList removed = list;
    list.tidy();
    SCOPED_TRACE(testing::PrintToString(text) + " / " + code);
    ASSERT_EQ(list.text(), want);
    ASSERT_EQ(before.text(), text);
    ASSERT_EQ(viewed.text(), text);
    ASSERT_EQ(removed.text(), plain.text());
    MarketsList appended = removed;
    appended.append("Z");
    ASSERT_EQ(appended.text(), std::string(plain.text()) + " Z");
    ASSERT_EQ(removed.text(), plain.text());
  }
}

TEST(MarketsList, AppendsAfterOneSpaceAndGivesTheCodesInOrder) {
  struct {
    std::string list, code, appended;
    std::vector<std::string> codes;
  } cases[] = {
      {"A B", "C", "A B C", {"A", "B"}},
      {"", "C", " C", {}},
      {"  A\t\tB\r\n", "C", "  A\t\tB\r\n C", {"A", "B"}},
      {"\xB0 A", "C", "\xB0 A C", {"\xB0", "A"}},
      {"A A", "A", "A A A", {"A", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    MarketsList list(c.list);
    std::vector<std::string> codes;
    list.for_each_code([&](std::string_view code) { codes.emplace_back(code); });
    EXPECT_EQ(codes, c.codes);
    list.append(c.code);
    EXPECT_EQ(list.text(), c.appended);
  }
}

}  // namespace
}  // namespace hostcfg
