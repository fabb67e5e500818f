// Holds the planned moves on a markets list against the moves made one after
// another (tests/support/sequential_moves.h) on arbitrary lists and requests:
// the bytes of the new list and which codes move, in which order. A code of
// the request is taken from the input or, to reach the trims, from the list's
// own pieces; a code that could not stand as one whole code is left out, as
// plan_moves refuses it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/input.h"
#include "hostcfg/market_moves.h"
#include "hostcfg/markets_list.h"
#include "tests/support/sequential_moves.h"

namespace {

[[noreturn]] void differ(const char* what) {
  std::fprintf(stderr, "planned moves differ from the moves one after another: %s\n", what);
  std::abort();
}

std::vector<std::string> named_codes(fuzzing::Input& in, int count, const std::vector<std::string>& pieces) {
  std::vector<std::string> named;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t how = in.byte();
    std::string code = how & 1 && !pieces.empty() ? pieces[(how >> 1) % pieces.size()] : in.text(5);
    if (hostcfg::code_refusal(code)) continue;
    if (std::find(named.begin(), named.end(), code) == named.end()) named.push_back(std::move(code));
  }
  return named;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Input in(data, size);
  const auto move = static_cast<hostcfg::ListMove>(in.byte() % 3);
  const int count = in.byte() % 6;
  const std::string list = in.text(255);
  std::vector<std::string> pieces;
  hostcfg::for_each_separated_piece(list, [&](std::string_view piece) { pieces.emplace_back(piece); });
  const std::vector<std::string> named = named_codes(in, count, pieces);

  const reference::Moves want = reference::moves(list, move, named);
  const hostcfg::ListMoves got = hostcfg::plan_list_moves(hostcfg::MarketsList::viewing(list), move, named);
  if (got.list.text() != want.list) differ("the list's bytes");
  if (!std::equal(got.trimmed.begin(), got.trimmed.end(), want.trimmed.begin(), want.trimmed.end()))
    differ("the codes trimmed");
  if (!std::equal(got.restored.begin(), got.restored.end(), want.restored.begin(), want.restored.end()))
    differ("the codes restored");
  return 0;
}
