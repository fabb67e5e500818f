// The one table by which every front end tells an outcome of the core: its
// exit status, the stable code a script reads in the JSON, and the words a
// user reads (the window's in Chinese, the command line's as its help is).
#pragma once

#include <string_view>

#include "hostcfg/market_moves.h"
#include "hostcfg/outcome.h"
#include "textops/text.h"

namespace messages {

enum class Audience {
  window,        // a box of the window, about what the user just did
  command_line,  // a line of the command line's output (code page 936 text)
};

struct Told {
  int exit = hostcfg::kDone;
  std::string_view code;  // empty for done
};

// The exit status and JSON code of `code`.
[[nodiscard]] Told told(hostcfg::Code code);

namespace detail {
[[nodiscard]] textops::Text window_message(const hostcfg::Outcome& outcome);
[[nodiscard]] textops::Text command_line_message(const hostcfg::Outcome& outcome);
}  // namespace detail

// The words of `outcome` for `audience` (each audience's words are in a file
// of their own: a program links only those it shows).
[[nodiscard]] inline textops::Text message(const hostcfg::Outcome& outcome, Audience audience) {
  return audience == Audience::window ? detail::window_message(outcome) : detail::command_line_message(outcome);
}

// A purge that left entries or was refused: its code (purge_left,
// purge_refused), and the window's words for it (`host_folder` shortens the
// paths shown; the command line's are messages::cli::purged).
[[nodiscard]] hostcfg::Code purge_code(const hostcfg::DataPurge& purge);
[[nodiscard]] textops::Text purge_message(const hostcfg::DataPurge& purge, std::string_view host_folder);

// A host path as this platform writes paths to its users.
[[nodiscard]] textops::Text shown(std::string_view host_path);
// The system's reason in words.
[[nodiscard]] textops::Text reason(std::error_code error);
// Why an entry of a purge stayed, for scripts: in_use_folder, dot_name,
// mount_point, resolves_elsewhere, moved, stopped, in_use, denied, read_only,
// not_a_folder or other.
[[nodiscard]] std::string_view reason_code(const hostcfg::DataPurge& purge, std::error_code reason);

// The window: why the folder `folder` (as the user reads it) holds no market
// document it can work on, ending by offering the folder picker; `outcome`
// is the load's failure (or no_markets_entry for a document whose markets
// cannot move).
[[nodiscard]] textops::Text folder_problem(const hostcfg::Outcome& outcome, std::string_view folder);

}  // namespace messages
