// The command line's way in: help, version, the terminal folder, and the
// command, with memory running out told as such; and the rules every command
// follows before it changes anything.
#include <algorithm>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "app/version.h"
#include "cli/command.h"
#include "cli/print.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_moves.h"
#include "messages/messages.h"
#include "platform/processes.h"
#include "textops/codepage.h"

namespace cli {
namespace detail {
namespace {

using textops::Text;
using Clock = std::chrono::steady_clock;

// How long --if-terminal-running wait waits without --wait.
constexpr std::chrono::seconds kTerminalWait{60};
// The pause between two looks at the running programs, which also bounds how long a stop request
// goes unnoticed while sleeping.
constexpr std::chrono::milliseconds kTerminalPoll{250};

Text shown(std::string_view host_path) { return platform::display_path(host_path); }

// The short code for the JSON report; the wording for people comes from messages::cli::unusable().
// One cause can give two codes, told apart by the error that came with it.
std::string_view unusable_code(const hostcfg::Unusable& why) {
  using Cause = hostcfg::Unusable::Cause;
  switch (why.cause) {
    case Cause::absent:
      return why.error == platform::file_errc::bad_path ? "folder_not_cp936" : "no_document";
    case Cause::reads_empty:
      // With an error the read itself failed; without one the document really has nothing in it.
      return why.error ? "document_unreadable" : "document_empty";
    case Cause::too_few_sections:
      return "document_incomplete";
    case Cause::interrupted_write:
      return "interrupted_write";
    case Cause::too_large:
      return why.error == std::make_error_code(std::errc::not_enough_memory) ? "no_memory" : "document_too_large";
  }
  return "document_unusable";
}

// The terminal folder: --folder's, else the program's own when it holds a
// market document, else the current folder when that holds one, else the
// program's own (whose failure then names both).
struct Chosen {
  // The folder in host form. It can be empty, when the program's own folder has no name in code
  // page 936.
  Text folder;
  // The wording for messages, which may name two places and so is not a path to open.
  Text looked_in;
};

// On nullopt the failure has been reported already and `status` holds the exit status, so the
// caller just returns it.
std::optional<Chosen> choose_folder(const Arguments& a, Report& report, int& status) {
  if (a.folder) {
    auto folder = platform::host_folder_of_argument(*a.folder);
    if (!folder) {
      // There is no host form to show here, so the report carries the argument as it was typed.
      report.set_folder(json_utf8(*a.folder));
      const bool name = folder.error() == platform::file_errc::bad_path;
      status = report.fail(kUsage, name ? "folder_not_cp936" : "no_folder",
                           messages::cli::no_such_folder(*a.folder, folder.error()));
      return std::nullopt;
    }
    return Chosen{*folder, shown(*folder)};
  }
  const Text own = platform::program_directory();
  if (!own.empty() && hostcfg::holds_market_document(hostcfg::HostFolder(own))) return Chosen{own, shown(own)};
  auto current = platform::host_folder_of_argument(".");
  if (current && hostcfg::holds_market_document(hostcfg::HostFolder(*current)))
    return Chosen{*current, shown(*current)};
  const Text own_shown = own.empty() ? Text("the program's own folder, whose name code page 936 cannot write")
                                     : textops::text_join({shown(own), ", the program's folder"});
  if (!current) {
    status = report.fail(kUnusable, "folder_not_cp936",
                         messages::cli::current_folder_not_cp936(current_folder_utf8(), own_shown));
    return std::nullopt;
  }
  // The current folder is the program's own, so the message names it once.
  if (*current == own) return Chosen{own, own_shown};
  // Neither folder holds a document. The program's own is still returned, and loading from it then
  // fails with a message naming both places.
  return Chosen{own, textops::text_join({own_shown, ", and in ", shown(*current), ", the current folder"})};
}

// --log FILE in host form: its folder must be there and its name one that
// code page 936 can write.
std::optional<Text> log_path(std::string_view utf8, Report& report, int& status) {
  // Either slash separates: logs/run.txt splits into logs and run.txt, and a bare run.txt goes to
  // the current folder.
  const std::size_t cut = utf8.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? utf8 : utf8.substr(cut + 1);
  std::string folder(cut == std::string_view::npos ? std::string_view(".") : utf8.substr(0, cut));
  // For /run.txt the part before the slash is empty, which means the root and not the current
  // folder.
  if (folder.empty()) folder = "/";
  auto host_folder = platform::host_folder_of_argument(folder);
  auto host_name = textops::utf8_to_cp936(name);
  // An empty name, as in logs/, is refused along with names that cannot be converted.
  if (!host_folder || !host_name || host_name->empty()) {
    status = report.fail(kUsage, "bad_log",
                         messages::cli::usage_error(textops::text_join(
                             {"--log names no file that can be written: ", textops::utf8_to_cp936_for_display(utf8)})));
    return std::nullopt;
  }
  return textops::text_join({*host_folder, "\\", *host_name});
}

}  // namespace

int Command::usage(std::string_view code, std::string_view what) const {
  return report.fail(kUsage, code, messages::cli::usage_error(what));
}

// Only a successful --check that found something to change gets the separate status; a failure
// keeps its own, and a plain dry run stays at kDone.
int Command::done(int status, bool changes) const {
  return a.check && status == kDone && changes ? kWouldChange : status;
}

// Nullopt lets the command go on; a value is the exit status of a run that has already been
// reported as failed. Commands call it before they write.
std::optional<int> Command::mind_the_terminal() const {
  if (a.if_running == IfTerminalRunning::warn) {
    // Only a warning hangs on it: the look at every running program goes on
    // beside the change, not before it, and is told when the report is.
    if (report.finishing_work()) return std::nullopt;
    try {
      // The future sits behind a shared pointer because std::function needs a copyable callable
      // and a future can only be moved. The thread gets its own copy of the directory.
      auto look = std::make_shared<std::future<std::optional<Text>>>(
          std::async(std::launch::async, [directory = folder.directory()]() -> std::optional<Text> {
            try {
              return platform::running_terminal(directory);
            } catch (const std::exception&) {
              return std::nullopt;  // as when /proc cannot be read: nothing seen
            }
          }));
      // finish() runs this, and get() blocks there until the look is over, so the warning still
      // makes it into the report.
      report.before_finish([look, &report = report] {
        if (const auto program = look->get())
          report.warn("terminal_running", messages::cli::terminal_running(*program));
      });
      return std::nullopt;
    } catch (const std::system_error&) {
      // No thread to be had: look first, as the other choices do.
    }
  }
  auto program = platform::running_terminal(folder.directory());
  if (!program) return std::nullopt;
  switch (a.if_running) {
    case IfTerminalRunning::warn:
      report.warn("terminal_running", messages::cli::terminal_running(*program));
      return std::nullopt;
    case IfTerminalRunning::wait: {
      // With --wait the limit is the deadline set when the run began, so retries share one
      // allowance. Without it, each call counts its own time from now.
      const Clock::time_point until = a.wait ? deadline : Clock::now() + kTerminalWait;
      // A stop request ends the waiting early and is treated like a timeout: if the terminal was
      // still seen at the last look, the command fails.
      while (program && Clock::now() < until && !stop.stop_requested()) {
        std::this_thread::sleep_for(kTerminalPoll);
        program = platform::running_terminal(folder.directory());
      }
      if (!program) return std::nullopt;
      break;
    }
    case IfTerminalRunning::fail:
      break;
  }
  // Reached by the fail choice and by a wait that ran out, both with `program` still set.
  return report.fail(kWriteFailed, "terminal_running", messages::cli::terminal_still_running(*program));
}

std::optional<int> Command::load(hostcfg::MarketConfig& config) const {
  // Must precede load_document(), so that the load already waits for locks as long as the user
  // allowed.
  config.set_lock_wait(wait);
  const auto why = config.load_document();
  if (!why) return std::nullopt;
  return report.fail(kUnusable, unusable_code(*why), messages::cli::unusable(*why, looked_in));
}

// `script` only picks the wording of the failure; the check and its codes are the same for both
// kinds of file.
std::optional<int> Command::check_writable(std::string_view path, bool script) const {
  const platform::WriteResult tried = platform::file_write_check(path, wait);
  if (tried.ok()) return std::nullopt;
  const std::string_view code = tried.error == platform::file_errc::busy ? "busy" : "not_writable";
  return report.fail(kWriteFailed, code,
                     script ? messages::cli::script_not_written(tried.error) : messages::cli::not_written(tried.error));
}

// The change itself stands whether or not it could be recorded, so this warns and leaves the exit
// status alone.
void Command::record_failed(std::error_code error) const {
  if (!error) return;
  report.warn("record_not_written", messages::cli::record_not_written(shown(recorder.log_path(folder)), error));
}

void report_markets(const Command& c, const hostcfg::MarketConfig& config, const hostcfg::MarketsList* as_if) {
  // The listing goes only into the JSON object, so text mode skips the walk over the markets.
  if (!c.report.json()) return;
  hostcfg::for_each_listed_market(
      config, [&](const hostcfg::ListedMarket& m) { c.report.market(listed_json(m)); }, as_if);
}

void report_im(const Command& c) {
  const auto off = hostcfg::detect_im_switch(c.folder, c.wait);
  if (off) return c.report.set_im(*off);
  // An unreadable switch does not fail the command: the JSON gets a null `im` and this warning,
  // which reaches standard error only with --json.
  c.report.warn("im_unknown", messages::cli::script_unknown(off.error()), c.report.json());
  c.report.set_im(std::nullopt);
}

}  // namespace detail

int run(const Arguments& a, Console& console, std::stop_token stop) {
  // Set before anything is printed, the failures below included.
  console.use_bom(a.bom);
  detail::Report report(a, console);
  // Comes ahead of help and version, so faulty arguments are reported even when --help stands
  // beside them.
  if (a.error) return report.fail(kUsage, a.error->code, messages::cli::usage_error(a.error->message));
  if (a.help) {
    console.out(messages::cli::help(prefers_chinese()));
    return kDone;
  }
  if (a.version) {
    console.out("tarnwick " TARNWICK_VERSION);
    return kDone;
  }
  constexpr std::string_view kCommands[] = {"list", "trim", "restore", "ensure", "im", "reset", "history"};
  // Checked before any folder is looked for, so a mistyped command is named as such and not hidden
  // behind a missing document.
  if (std::find(std::begin(kCommands), std::end(kCommands), a.command) == std::end(kCommands))
    return report.fail(kUsage, "unknown_command",
                       messages::cli::usage_error(
                           textops::text_join({"unknown command ", textops::utf8_to_cp936_for_display(a.command)})));
  int status = kDone;
  const auto chosen = detail::choose_folder(a, report, status);
  if (!chosen) return status;
  // Without a folder the report keeps its initial null.
  if (!chosen->folder.empty()) report.set_folder(detail::json_path(chosen->folder));
  hostcfg::Recorder recorder{"tarnwick " TARNWICK_VERSION " command line", std::nullopt, {}};
  if (a.log) {
    recorder.log = detail::log_path(*a.log, report, status);
    if (!recorder.log) return status;
  }
  platform::LockWait wait;
  // Seconds become whole milliseconds, with any remainder cut off: 1.5 gives 1500.
  if (a.wait) wait.wait = std::chrono::milliseconds(static_cast<std::int64_t>(*a.wait * 1000));
  recorder.wait = wait;
  // The deadline is fixed here, once for the whole command. Without --wait it rests on the default
  // that LockWait brings.
  const detail::Command command{a,
                                hostcfg::HostFolder(chosen->folder),
                                chosen->looked_in,
                                report,
                                std::move(stop),
                                std::move(recorder),
                                wait,
                                std::chrono::steady_clock::now() + wait.wait};
  try {
    if (a.command == "list") return detail::list(command);
    if (a.command == "trim" || a.command == "restore" || a.command == "ensure") return detail::moves(command);
    if (a.command == "im") return detail::im(command);
    if (a.command == "reset") return detail::reset(command);
    // Only history is left, since the check against kCommands has turned away other names. A
    // command added there needs its own branch above, or it would run as history.
    return detail::history(command);
  } catch (const std::bad_alloc&) {
    // Anything a command had begun is as it was: the document is written whole or not at all.
    return report.fail(kUnusable, "no_memory", messages::cli::no_memory());
  }
}

}  // namespace cli
