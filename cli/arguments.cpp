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

using hostcfg::Code;

// The words are composed as the error is found: the language is the user's,
// whoever tells it.
UsageError usage(Code code, std::string_view subject) { return {code, messages::cli::usage_words(code, subject)}; }

Text shown(std::string_view utf8) { return textops::utf8_to_cp936_for_display(utf8); }

// An operand as a market code, or the usage error it is.
std::optional<Text> operand_code(std::string_view utf8, std::optional<UsageError>& error) {
  // A script's empty variable ("$CODES", "%CODES%") must never stand for
  // every market, nor reach the document as a code at all.
  if (std::all_of(utf8.begin(), utf8.end(), hostcfg::is_code_separator)) {
    error = usage(Code::empty_code, utf8);
    return std::nullopt;
  }
  auto code = textops::utf8_to_cp936(utf8);
  if (!code) error = usage(Code::bad_code, shown(utf8));
  return code;
}

// A number of seconds, whole or with a fraction ("2", "0.25"), at most a
// day. Parsed by hand: the library's floating-point parser is large in a
// static program.
std::optional<double> seconds(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 5 || !digits(whole) || !digits(fraction) || fraction.size() > 9 ||
      (point != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  double value = 0;
  for (const char c : whole) value = value * 10 + (c - '0');
  double scale = 0.1;
  for (const char c : fraction) {
    value += (c - '0') * scale;
    scale /= 10;
  }
  if (value > 86400) return std::nullopt;
  return value;
}

// The options that take a value, as "--name VALUE" or "--name=VALUE".
constexpr std::string_view kValued[] = {"--folder", "--log", "--wait", "--if-terminal-running"};

// The options that take none.
constexpr struct {
  std::string_view name, short_name;
  bool Arguments::*set;
} kFlags[] = {
    {"--help", "-h", &Arguments::help}, {"--version", "-V", &Arguments::version},
    {"--json", {}, &Arguments::json},   {"--dry-run", {}, &Arguments::dry_run},
    {"--check", {}, &Arguments::check}, {"--purge", {}, &Arguments::purge},
    {"--bom", {}, &Arguments::bom},     {"--force", {}, &Arguments::force},
};

// Only the first usage error is kept.
void refuse(Arguments& a, UsageError error) {
  if (!a.error) a.error = std::move(error);
}

std::optional<IfTerminalRunning> if_running(std::string_view value) {
  if (value == "warn") return IfTerminalRunning::warn;
  if (value == "fail") return IfTerminalRunning::fail;
  if (value == "wait") return IfTerminalRunning::wait;
  return std::nullopt;
}

// The value of the option `name`, one of kValued.
void take_value(Arguments& a, const std::string& name, const std::string& value) {
  if (name == "--folder" || name == "--log") {
    std::optional<std::string>& into = name == "--folder" ? a.folder : a.log;
    if (into) refuse(a, usage(Code::repeated_option, name));
    if (value.empty()) refuse(a, usage(Code::bad_value, name));
    into = value;
  } else if (name == "--wait") {
    a.wait = seconds(value);
    if (!a.wait) refuse(a, usage(Code::bad_value, name));
  } else if (const auto running = if_running(value)) {
    a.if_running = *running;
  } else {
    refuse(a, usage(Code::bad_value, name));
  }
}

// The option at args[i], and its value; `i` moves past a value given apart
// ("--folder DIR").
void take_option(Arguments& a, std::span<const std::string> args, std::size_t& i) {
  const std::string& arg = args[i];
  const auto valued = std::find_if(std::begin(kValued), std::end(kValued), [&](std::string_view option) {
    return arg == option || (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=');
  });
  if (valued == std::end(kValued)) {
    const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                   [&](const auto& f) { return arg == f.name || arg == f.short_name; });
    if (flag == std::end(kFlags)) return refuse(a, usage(Code::unknown_option, shown(arg)));
    a.*(flag->set) = true;
    return;
  }
  const std::string name(*valued);
  if (arg.size() > name.size()) return take_value(a, name, arg.substr(name.size() + 1));
  if (i + 1 < args.size()) return take_value(a, name, args[++i]);
  refuse(a, usage(Code::missing_argument, name));
}

// A word that is not an option: the command, then its operands.
void take_word(Arguments& a, const std::string& arg) {
  if (!a.command.empty()) {
    std::optional<UsageError> error;
    if (auto code = operand_code(arg, error)) {
      a.operands.push_back(*std::move(code));
    } else {
      refuse(a, *std::move(error));
    }
  } else if (std::all_of(arg.begin(), arg.end(), hostcfg::is_code_separator)) {
    refuse(a, usage(Code::empty_command, arg));
  } else {
    a.command = arg;
  }
}

}  // namespace

Arguments parse(std::span<const std::string> args) {
  Arguments a;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.starts_with("-") && arg.size() > 1) {
      take_option(a, args, i);
    } else {
      take_word(a, arg);
    }
  }
  if (a.command.empty() && !a.help && !a.version && (a.json || a.dry_run || a.check || a.purge || a.force))
    refuse(a, usage(Code::no_command, {}));
  return a;
}

}  // namespace cli
