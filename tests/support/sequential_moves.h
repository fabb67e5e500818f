// The moves on a markets list made the plain way, one after another, each a
// pass over the whole list (a trim: remove, then tidy; a restore: append,
// then tidy), as the window has always made them: the reference that the
// planned moves (plan_list_moves) are held against, byte for byte.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "hostcfg/markets_list.h"
#include "textops/text.h"

namespace reference {

// Every whole occurrence of `code` taken out, the separators around each kept.
inline std::string removed(const std::string& list, const std::string& code) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t at = 0; at + code.size() <= list.size() && !code.empty();) {
    const bool starts = at == 0 || hostcfg::is_code_separator(list[at - 1]);
    const std::size_t end = at + code.size();
    const bool ends = end == list.size() || hostcfg::is_code_separator(list[end]);
    if (starts && ends && list.compare(at, code.size(), code) == 0) {
      out.append(list, kept, at - kept);
      kept = end;
      at = end;
    } else {
      at += textops::char_width(list, at);
    }
  }
  return out + list.substr(kept);
}

// The tidy: separators to spaces, runs halved by text_replace, one space off
// either end (the last only where a character begins).
inline std::string tidied(std::string list) {
  std::replace_if(list.begin(), list.end(), hostcfg::is_code_separator, ' ');
  list = textops::text_replace(list, "  ", " ", std::nullopt, std::nullopt, true);
  std::size_t last = 0;
  for (std::size_t at = 0; at < list.size(); at += textops::char_width(list, at)) last = at;
  if (!list.empty() && last == list.size() - 1 && list.back() == ' ') list.pop_back();
  if (!list.empty() && list.front() == ' ') list.erase(0, 1);
  return list;
}

inline bool contains(const std::string& list, const std::string& code) { return removed(list, code) != list; }

struct Moves {
  std::string list;
  std::vector<std::string> trimmed, restored;
};

// The moves of a request, each on the list the one before it left.
inline Moves moves(const std::string& list, hostcfg::ListMove move, const std::vector<std::string>& codes) {
  Moves out{list, {}, {}};
  auto trim = [&](const std::string& code) {
    out.list = tidied(removed(out.list, code));
    out.trimmed.push_back(code);
  };
  auto restore = [&](const std::string& code) {
    out.list = tidied(out.list + " " + code);
    out.restored.push_back(code);
  };
  const std::unordered_set<std::string> named(codes.begin(), codes.end());
  if (move == hostcfg::ListMove::ensure) {
    hostcfg::for_each_separated_piece(list, [&](std::string_view piece) {
      const std::string code(piece);
      if (!named.count(code) && contains(out.list, code)) trim(code);
    });
  }
  for (const std::string& code : codes) {
    const bool in = contains(out.list, code);
    if (move == hostcfg::ListMove::trim && in) trim(code);
    if (move != hostcfg::ListMove::trim && !in) restore(code);
  }
  return out;
}

}  // namespace reference
