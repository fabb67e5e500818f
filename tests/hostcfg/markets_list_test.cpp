// The markets entry as a value: whole codes, removal, appending, the tidy
// spacing and the codes in order, byte for byte.
#include "hostcfg/markets_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/sequential_moves.h"
#include "textops/text.h"

namespace hostcfg {
namespace {

TEST(MarketsList, FindsOnlyWholeCodes) {
  struct {
    std::string list, code;
    bool in;
  } cases[] = {
      {"A B C", "B", true},
      {"A B C", "A", true},
      {"A B C", "C", true},
      {"AB ABC", "BC", false},
      {"AB ABC", "AB", true},
      {"SH", "SH", true},
      {"SH", "", false},
      {"", "SH", false},
      {"sh", "SH", false},
      {"A B C", "A B", true},
      {"AA B C", "A B", false},
      {"  SH  ", "SH", true},
      {"\xB0 A", "A", true},  // a space byte ends a piece even as a second byte
      {"\xB0"
       "A B",
       "A", false},              // that A is the second byte of a character
      {"A\tB\r\nC", "B", true},  // tabs and line ends separate like spaces
      {"A\nB", "A\nB", true},
      {"AB\tC", "B", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list + " / " + c.code);
    EXPECT_EQ(MarketsList(c.list).contains(c.code), c.in);
    EXPECT_EQ(WholeCodes(c.list).contains(c.code), c.in);
  }
}

ListMoves planned(std::string_view list, ListMove move, const std::vector<std::string>& codes) {
  return plan_list_moves(MarketsList::viewing(list), move, codes);
}

std::vector<std::string> texts(const std::vector<std::string_view>& views) { return {views.begin(), views.end()}; }

// One move: the bytes a trim or a restore leaves, each rule of the tidy shown
// by the smallest list that needs it.
TEST(ListMoves, OneMoveGivesTheBytesThisToolHasAlwaysWritten) {
  struct {
    std::string list;
    ListMove move;
    std::string code, want;
  } cases[] = {
      {"A B C", ListMove::trim, "B", "A C"},
      {"A B C", ListMove::trim, "A", "B C"},
      {"A B C", ListMove::trim, "C", "A B"},
      {"SH", ListMove::trim, "SH", ""},
      {"AB ABC", ListMove::trim, "AB", "ABC"},
      // Every occurrence goes; the separators around them merge and are halved once.
      {"A X X B", ListMove::trim, "X", "A  B"},
      {"A   X    B", ListMove::trim, "X", "A    B"},
      {"  SH  Z", ListMove::trim, "SH", " Z"},
      // Tabs and line ends become spaces, and count as such.
      {"A\tB\r\nC", ListMove::trim, "B", "A  C"},
      {"\tA\nB\n", ListMove::trim, "B", "A"},
      // A separator that is the second byte of a character stays with it, as
      // a space; freed when that character's code goes.
      {"\xB0 A", ListMove::trim, "A", "\xB0 "},
      {"\xB0\tA B", ListMove::trim, "B", "\xB0 A"},
      {"A \xB0  B", ListMove::trim, "A", "\xB0  B"},
      // Codes holding "<" or ">" keep every byte around them.
      {"a> b <c", ListMove::trim, "b", "a> <c"},
      {"A    B", ListMove::restore, "C", "A  B C"},
      {"  A  ", ListMove::restore, "C", "A  C"},
      {"", ListMove::restore, "A", "A"},
      {"   ", ListMove::restore, "A", " A"},
      {"A B\xB0", ListMove::restore, "C", "A B\xB0 C"},  // the space becomes the character's second byte
      {"A\r\n", ListMove::restore, "B", "A  B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list) + " / " + c.code);
    const std::vector<std::string> codes{c.code};
    const ListMoves moves = planned(c.list, c.move, codes);
    EXPECT_EQ(moves.list.text(), c.want);
    EXPECT_EQ(texts(c.move == ListMove::trim ? moves.trimmed : moves.restored), codes);
  }
}

// Several moves: which are made, in which order, and the bytes of the moves
// one after another, where a run merged by an early move is halved by every
// move after it.
TEST(ListMoves, SeveralMovesAreMadeOneAfterAnother) {
  struct {
    std::string list;
    ListMove move;
    std::vector<std::string> codes;
    std::vector<std::string> trimmed, restored;
    std::string want;
  } cases[] = {
      {"A X Y X B", ListMove::trim, {"X", "Y"}, {"X", "Y"}, {}, "A B"},
      {"A X Y X B", ListMove::trim, {"Y", "X"}, {"Y", "X"}, {}, "A  B"},
      {"A B", ListMove::trim, {"Q", "B"}, {"B"}, {}, "A"},
      {"A B", ListMove::restore, {"B", "C", "D"}, {}, {"C", "D"}, "A B C D"},
      {"X A   B Y", ListMove::ensure, {"A", "B"}, {"X", "Y"}, {}, "A B"},
      {"Y X Y Q", ListMove::ensure, {"Q", "N"}, {"Y", "X"}, {"N"}, "Q N"},
      {"X Y Z", ListMove::ensure, {}, {"X", "Y", "Z"}, {}, ""},
      {"  X  ", ListMove::ensure, {"A", "B"}, {"X"}, {"A", "B"}, "A B"},
      {"\xB0 X", ListMove::ensure, {"X", "A"}, {"\xB0"}, {"A"}, "X A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list) + " / " + testing::PrintToString(c.codes));
    const ListMoves moves = planned(c.list, c.move, c.codes);
    EXPECT_EQ(moves.list.text(), c.want);
    EXPECT_EQ(texts(moves.trimmed), c.trimmed);
    EXPECT_EQ(texts(moves.restored), c.restored);
  }
}

TEST(ListMoves, NoMoveLeavesTheListItselfUnchanged) {
  const std::string bytes = "A\t B  ";
  const MarketsList list = MarketsList::viewing(bytes);
  for (const ListMove move : {ListMove::trim, ListMove::restore}) {
    const ListMoves moves = plan_list_moves(list, move, std::vector<std::string>{move == ListMove::trim ? "Q" : "A"});
    EXPECT_TRUE(moves.trimmed.empty() && moves.restored.empty());
    EXPECT_EQ(moves.list.text().data(), bytes.data());
    EXPECT_EQ(moves.list.text(), bytes);
  }
}

// Held against the moves made one after another over random lists of every
// kind a hand-edited document may hold (runs of spaces, tabs, line ends, ends
// of either kind, double-byte characters, a separator or the end as the
// second byte of one, codes holding "<" or ">", codes named twice in the list)
// and random requests of each kind, long enough for runs merged at different
// moves.
TEST(ListMoves, GiveTheBytesOfTheMovesMadeOneAfterAnother) {
  const std::string separators[] = {" ", "  ", "   ", "\t", "\r\n", " \t "};
  const std::string codes[] = {"A", "B", "AB", "C1", "\xD6\xD0", "\xB0", "a>b", "<c", "D\xB0", "E"};
  std::mt19937 random(31);
  auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
  for (int round = 0; round < 20000; ++round) {
    std::string list;
    if (random() % 3 == 0) list += pick(separators);
    for (int i = static_cast<int>(random() % 14); i > 0; --i) {
      list += pick(codes);
      if (i > 1 || random() % 3 == 0) list += pick(separators);
    }
    std::vector<std::string> named;
    for (int i = static_cast<int>(random() % 5); i > 0; --i) {
      std::string code = pick(codes);
      // The codes a request names stand as whole codes once written.
      if (code.find_first_of("<>") != std::string::npos || code.back() == '\xB0') continue;
      if (std::find(named.begin(), named.end(), code) == named.end()) named.push_back(code);
    }
    const auto move = static_cast<ListMove>(random() % 3);
    const reference::Moves want = reference::moves(list, move, named);
    const ListMoves got = planned(list, move, named);
    SCOPED_TRACE(testing::PrintToString(list) + " / " + std::to_string(static_cast<int>(move)) + " " +
                 testing::PrintToString(named));
    ASSERT_EQ(got.list.text(), want.list);
    ASSERT_EQ(texts(got.trimmed), want.trimmed);
    ASSERT_EQ(texts(got.restored), want.restored);
  }
}

}  // namespace
}  // namespace hostcfg
