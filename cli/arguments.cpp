// Parsing the command line: options, the command, and its operands in the
// code page the documents name their markets in.
#include <algorithm>

#include "cli/cli.h"
#include "hostcfg/markets_list.h"
#include "messages/messages.h"
#include "textops/codepage.h"

namespace cli {
namespace {

using textops::Text;

// An operand as a market code: `what` is the usage error when it cannot be one.
std::optional<Text> operand_code(std::string_view utf8, Text& what) {
  // A script's empty variable ("$CODES", "%CODES%") must never stand for
  // every market, nor reach the document as a code at all.
  if (std::all_of(utf8.begin(), utf8.end(), hostcfg::is_code_separator)) {
    what = utf8.empty() ? Text("an empty market code") : Text("a blank market code");
    return std::nullopt;
  }
  auto code = textops::utf8_to_cp936(utf8);
  if (!code)
    what = textops::text_join({"the market code ", textops::utf8_to_cp936_for_display(utf8),
                               " holds a character the market document cannot hold (code page 936)"});
  return code;
}

}  // namespace

std::variant<Arguments, Text> parse(std::span<const std::string> args) {
  Arguments a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--folder" || arg.starts_with("--folder=")) {
      if (a.folder) return messages::cli::usage_error("--folder given twice");
      if (arg == "--folder" && i + 1 == args.size()) return messages::cli::usage_error("--folder needs a folder");
      a.folder = arg == "--folder" ? args[++i] : arg.substr(9);
    } else if (arg == "--help" || arg == "-h") {
      a.help = true;
    } else if (arg == "--version") {
      a.version = true;
    } else if (arg == "--json") {
      a.json = true;
    } else if (arg == "--dry-run") {
      a.dry_run = true;
    } else if (arg == "--purge") {
      a.purge = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return messages::cli::usage_error(
          textops::text_join({"unknown option ", textops::utf8_to_cp936_for_display(arg)}));
    } else if (a.command.empty()) {
      if (std::all_of(arg.begin(), arg.end(), hostcfg::is_code_separator))
        return messages::cli::usage_error("an empty command");
      a.command = arg;
    } else {
      Text what;
      auto code = operand_code(arg, what);
      if (!code) return messages::cli::usage_error(what);
      a.operands.push_back(*std::move(code));
    }
  }
  if (a.command.empty() && !a.help && !a.version && (a.json || a.dry_run || a.purge))
    return messages::cli::usage_error("--json, --dry-run and --purge go with a command");
  return a;
}

}  // namespace cli
