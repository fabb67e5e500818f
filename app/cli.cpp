/*
 * Turns argument strings into one command on a terminal folder, carries it out and tells the
 * result through the caller's Console as text or JSON, with an exit status for scripts. Parsing
 * comes first and touches no disk; a Command object is then built for a single run. A market move
 * passes fixed stages: check the operands, load, plan a list of changes, store the new markets
 * list, purge, report. That one change list drives both the purges and the report, so a dry run
 * goes the same way and skips only the writes and deletions. Data folders go last, once the
 * markets list is stored or needed no write.
 */
#include "app/cli.h"

#include <algorithm>
#include <cstdio>

#include "messages/messages.h"
#include "platform/processes.h"
#include "app/version.h"
#include "hostcfg/im_switch.h"
#include "hostcfg/market_document.h"
#include "hostcfg/market_moves.h"
#include "textops/codepage.h"
#include "platform/files.h"

namespace app::cli {
namespace {

using textops::Text;

// JSON string literal of code page 936 text: everything beyond ASCII as
// \uXXXX escapes, so the output reads the same in any console encoding.
std::string json_string(std::string_view cp936) {
  // The loop below decodes UTF-8 by lead byte, so the text is converted from code page 936 first.
  const std::string utf8 = textops::cp936_to_utf8_for_display(cp936);
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = c;
    std::size_t length = 1;
    if (c >= 0xF0) {
      code = c & 0x07, length = 4;
    } else if (c >= 0xE0) {
      code = c & 0x0F, length = 3;
    } else if (c >= 0xC0) {
      code = c & 0x1F, length = 2;
    }
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    i += length;
    char escape[16];
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
    } else if (code < 0x10000) {
      std::snprintf(escape, sizeof(escape), "\\u%04x", code);
      out += escape;
    } else {
      code -= 0x10000;
      std::snprintf(escape, sizeof(escape), "\\u%04x\\u%04x", 0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF));
      out += escape;
    }
  }
  return out + "\"";
}

// What a command changes, and what it did.
struct Change {
  enum class Kind { trim, restore, purge, im } kind;
  Text code;
  Text name;
  // Empty while the purge is only planned, as in a dry run; set once the deletion was tried, even
  // if entries were left.
  std::optional<platform::RemoveOutcome> purged;
  bool im_off = false;
};

// One command on one folder, for a single run. It keeps references to the arguments and the
// console, so both must outlive it.
class Command {
 public:
  // config_ is built from folder_, not from the moved-from parameter; this relies on folder_ being
  // declared before config_, as members initialise in declaration order.
  Command(const Arguments& a, Text folder, Console& console, std::stop_token stop)
      : a_(a), folder_(std::move(folder)), console_(console), stop_(std::move(stop)), config_(hostcfg::HostFolder(folder_)) {}

  int run() {
    if (a_.command == "list") return list();
    if (a_.command == "trim" || a_.command == "restore" || a_.command == "ensure") return moves();
    if (a_.command == "im") return im();
    // An empty command ends here too, as an unknown one.
    return usage(textops::text_join({"unknown command ", a_.command}));
  }

 private:
  // Misuse of a command is told on the error stream alone, with no JSON object even under --json.
  int usage(std::string_view what) {
    console_.err(messages::cli::usage_error(what));
    return kUsage;
  }

  // With --json the failure is also an object on the output stream, so a script that parses it
  // gets a status and an error in place of the changes. Gives back `status`, to be returned
  // directly.
  int fail(int status, const Text& message) {
    console_.err(message);
    if (a_.json)
      console_.out(textops::text_join({"{\"status\":", std::to_string(status), ",\"error\":", json_string(message), "}"}));
    return status;
  }

  // Fills markets_ or, on failure, unusable_, which callers dereference only after a false return.
  // It appends to markets_, so call it once, before anything that looks up a market.
  bool load() {
    const hostcfg::LoadOutcome outcome = config_.load_markets();
    if (const auto* why = std::get_if<hostcfg::Unusable>(&outcome)) {
      unusable_ = *why;
      return false;
    }
    config_.for_each_market([&](const hostcfg::Market& m) { markets_.push_back(m); });
    return true;
  }

  Text data_folder(std::string_view code) const {
    return textops::text_join({folder_, hostcfg::kDataPath, code});
  }

  int list() {
    if (!a_.operands.empty() || a_.purge) return usage("list takes no codes");
    if (!load()) return fail(kUnusable, messages::cli::unusable(*unusable_));
    std::string json = "{\"markets\":[";
    for (const hostcfg::Market& m : markets_) {
      // In use wins over hidden: a market that is both reads "in use" here, and the separate JSON
      // field still tells that it is hidden.
      const char* state = m.in_use ? "in use" : (m.hidden ? "hidden" : "trimmed");
      // A code that names no folder of its own has no data folder to measure.
      std::optional<std::uint64_t> size;
      if (hostcfg::is_safe_data_folder_name(m.code)) {
        // A folder that cannot be measured leaves the size empty, shown as null or "-", and the
        // listing goes on.
        if (auto measured = platform::directory_size(data_folder(m.code))) size = measured->bytes;
      }
      if (a_.json) {
        // The last character is '[' only before the first element; after one it is '}', so a comma
        // is due.
        if (json.back() != '[') json += ",";
        json += "{\"code\":" + json_string(m.code) + ",\"name\":" + json_string(m.name) + ",\"state\":\"" + state +
                "\",\"hidden\":" + (m.hidden ? "true" : "false") +
                ",\"data_bytes\":" + (size ? std::to_string(*size) : std::string("null")) + "}";
      } else {
        const Text bytes = size ? messages::count_with_separators(*size) + " bytes" : Text("-");
        console_.out(textops::text_join({m.code, "\t", state, "\t", m.name, "\t", bytes}));
      }
    }
    if (a_.json) console_.out(json + "]}");
    return kDone;
  }

  // Null when the document has no such code. The pointer goes into markets_, and holds as long as
  // that vector is not changed.
  const hostcfg::Market* market(std::string_view code) const {
    auto it = std::find_if(markets_.begin(), markets_.end(), [&](const hostcfg::Market& m) { return m.code == code; });
    return it == markets_.end() ? nullptr : &*it;
  }
  Text name_of(std::string_view code) const {
    const hostcfg::Market* m = market(code);
    return m ? Text(m->name) : Text();
  }

  // The codes in use, in the order the markets list has them.
  static std::vector<Text> codes_in(std::string_view list) {
    std::vector<Text> codes;
    std::size_t begin = 0;
    // Runs of separators give no empty codes. With AB, two separators and CD (size 6), begin goes
    // 0, 3, 4 and 7: the run at 3 is empty and skipped, and 7 ends the loop.
    while (begin <= list.size()) {
      std::size_t end = begin;
      while (end < list.size() && !hostcfg::is_code_separator(list[end])) ++end;
      if (end > begin) codes.emplace_back(list.substr(begin, end - begin));
      begin = end + 1;
    }
    return codes;
  }

  // The new markets list and the changes that lead to it, made as the window
  // would make them one move after another.
  hostcfg::MarketsList plan(std::vector<Change>& changes) {
    // Operands without repeats, in the order given, so a code named twice is moved once.
    std::vector<Text> wanted;
    for (const std::string& code : a_.operands) {
      if (std::find(wanted.begin(), wanted.end(), code) == wanted.end()) wanted.push_back(code);
    }
    // A working copy: config_ keeps the loaded list, which the caller compares with the result to
    // see whether a write is needed.
    hostcfg::MarketsList list = config_.markets_list();
    auto trim = [&](const Text& code) {
      list.remove(code);
      list.tidy();
      changes.push_back({Change::Kind::trim, code, name_of(code), std::nullopt, false});
    };
    auto restore = [&](const Text& code) {
      list.append(code);
      list.tidy();
      changes.push_back({Change::Kind::restore, code, name_of(code), std::nullopt, false});
    };
    const bool in_set_is_kept = a_.command == "ensure";
    if (a_.command == "trim") {
      for (const Text& code : wanted) {
        // A code already out of the list makes no change, which lets the same command run again
        // without effect.
        if (list.contains(code)) trim(code);
      }
    } else if (a_.command == "restore") {
      for (const Text& code : wanted) {
        if (!list.contains(code)) restore(code);
      }
    } else if (in_set_is_kept) {
      // codes_in returns its own copies, so trimming `list` inside the loop does not disturb the
      // iteration. Membership is asked again because an earlier trim may already have taken out a
      // code the list held twice.
      for (const Text& code : codes_in(list.text())) {
        if (std::find(wanted.begin(), wanted.end(), code) == wanted.end() && list.contains(code))
          trim(code);
      }
      // Restores come after the trims, and codes already in use keep their place.
      for (const Text& code : wanted) {
        if (!list.contains(code)) restore(code);
      }
    }
    if (a_.purge) {
      // Every market that ends up trimmed and still has its data folder.
      std::vector<Text> purge;
      // All the codes named, not just those trimmed now: a market trimmed earlier without --purge
      // can still have its data purged by a second run.
      if (a_.command == "trim") purge = wanted;
      if (a_.command == "ensure") {
        for (const hostcfg::Market& m : markets_) {
          if (std::find(wanted.begin(), wanted.end(), m.code) == wanted.end()) purge.emplace_back(m.code);
        }
      }
      for (const Text& code : purge) {
        // Checked against the planned list, so data of a market that stays in use is never planned
        // for deletion, nor is a code that names no folder of its own.
        if (list.contains(code) || !hostcfg::is_safe_data_folder_name(code)) continue;
        // Two market rows may carry the same code; its folder is purged once.
        if (std::find_if(changes.begin(), changes.end(), [&](const Change& c) {
              return c.kind == Change::Kind::purge && c.code == code;
            }) != changes.end())
          continue;
        // A presence check that fails counts as absent, and no purge is planned.
        if (platform::file_present(data_folder(code)).value_or(false))
          changes.push_back({Change::Kind::purge, code, name_of(code), std::nullopt, false});
      }
    }
    return list;
  }

  int moves() {
    if (a_.operands.empty()) return usage(textops::text_join({a_.command, " needs at least one market code"}));
    if (a_.purge && a_.command == "restore") return usage("restore takes no --purge");
    if (!load()) return fail(kUnusable, messages::cli::unusable(*unusable_));
    Text unknown;
    // Gathers all the unknown codes before refusing, so one run names every mistake and nothing is
    // changed for the valid ones.
    for (const std::string& code : a_.operands) {
      if (!market(code)) unknown += (unknown.empty() ? "" : ", ") + code;
    }
    if (!unknown.empty()) return fail(kUsage, messages::cli::unknown_codes(unknown));

    std::vector<Change> changes;
    const hostcfg::MarketsList list = plan(changes);
    // Told before the write and in a dry run as well, but not when there is nothing to change.
    if (!changes.empty()) warn_if_terminal_runs();
    // A run that only purges leaves the list equal and skips the write.
    if (!a_.dry_run && list != config_.markets_list()) {
      // Each failure below returns before the purge loop, so no data is deleted for a trim that
      // did not reach the document.
      const hostcfg::StoreOutcome stored = config_.store_markets_list(list);
      switch (stored.status) {
        case hostcfg::StoreOutcome::Status::unchanged:
        case hostcfg::StoreOutcome::Status::written:
          break;
        case hostcfg::StoreOutcome::Status::no_memory:
          return fail(kUnusable, messages::cli::unusable({hostcfg::Unusable::Cause::too_large, stored.error}));
        case hostcfg::StoreOutcome::Status::no_markets_entry:
          return fail(kUnusable, messages::cli::no_markets_entry());
        case hostcfg::StoreOutcome::Status::changed:
          return fail(kWriteFailed, messages::cli::changed_meanwhile());
        case hostcfg::StoreOutcome::Status::write_failed:
          return fail(kWriteFailed, messages::cli::not_written(stored.error));
      }
    }
    int status = kDone;
    for (Change& change : changes) {
      if (change.kind != Change::Kind::purge || a_.dry_run) continue;
      change.purged = platform::directory_remove(data_folder(change.code), {}, stop_);
      // One incomplete purge lowers the status but does not end the loop; the later folders are
      // still tried and the stored list stands.
      if (change.purged->left > 0) status = kPartly;
    }
    report(changes, status);
    return status;
  }

  int im() {
    if (a_.operands.size() != 1 || (a_.operands[0] != "on" && a_.operands[0] != "off") || a_.purge)
      return usage("im takes on or off");
    const bool off = a_.operands[0] == "on";  // on: 禁止即时通讯 checked, the component not started
    const hostcfg::HostFolder folder(folder_);
    const auto detected = hostcfg::detect_im_switch(folder);
    if (!detected) return fail(kWriteFailed, messages::cli::script_not_read(detected.error()));
    std::vector<Change> changes;
    // The script is written only when its state differs from the one asked for. The markets
    // document is not loaded, so this command works without it.
    if (*detected != off) {
      changes.push_back({Change::Kind::im, {}, {}, std::nullopt, off});
      warn_if_terminal_runs();
      if (!a_.dry_run) {
        if (auto error = hostcfg::apply_im_switch(folder, off))
          return fail(kWriteFailed, messages::cli::script_not_written(error));
      }
    }
    report(changes, kDone);
    return kDone;
  }

  // A warning only: the command goes on. It uses the error stream, which keeps JSON on the output
  // stream parseable.
  void warn_if_terminal_runs() {
    if (auto program = platform::running_terminal(folder_)) console_.err(messages::cli::terminal_running(*program));
  }

  // An empty list gives an empty "changes" array in JSON, and a nothing-to-do line as text.
  void report(const std::vector<Change>& changes, int status) {
    if (a_.json) {
      std::string json = "{\"status\":" + std::to_string(status) + ",\"dry_run\":" + (a_.dry_run ? "true" : "false") +
                         ",\"changes\":[";
      for (const Change& c : changes) {
        if (json.back() != '[') json += ",";
        switch (c.kind) {
          case Change::Kind::trim:
          case Change::Kind::restore:
            json += std::string("{\"action\":\"") + (c.kind == Change::Kind::trim ? "trim" : "restore") +
                    "\",\"code\":" + json_string(c.code) + ",\"name\":" + json_string(c.name) + "}";
            break;
          case Change::Kind::purge:
            json += "{\"action\":\"purge\",\"code\":" + json_string(c.code);
            // A planned purge has no counts: "removed" and "left" are missing in a dry run, not
            // zero.
            if (c.purged) {
              json += ",\"removed\":" + std::to_string(c.purged->removed) + ",\"left\":" + std::to_string(c.purged->left);
              if (c.purged->left) json += ",\"first_left\":" + json_string(c.purged->first_left);
            }
            json += "}";
            break;
          case Change::Kind::im:
            // Uses the operand's sense: "on" means the component is not started.
            json += std::string("{\"action\":\"im\",\"state\":\"") + (c.im_off ? "on" : "off") + "\"}";
            break;
        }
      }
      console_.out(json + "]}");
      return;
    }
    if (changes.empty()) console_.out(messages::cli::nothing_to_do());
    for (const Change& c : changes) {
      switch (c.kind) {
        case Change::Kind::trim:
        case Change::Kind::restore:
          console_.out(messages::cli::moved(a_.dry_run, c.kind == Change::Kind::trim, c.code, c.name));
          break;
        case Change::Kind::purge:
          console_.out(messages::cli::purged(a_.dry_run, c.code, c.purged ? &*c.purged : nullptr));
          break;
        case Change::Kind::im:
          console_.out(messages::cli::im_set(a_.dry_run, c.im_off));
          break;
      }
    }
  }

  const Arguments& a_;
  Text folder_;
  Console& console_;
  std::stop_token stop_;
  hostcfg::MarketConfig config_;
  std::vector<hostcfg::Market> markets_;
  std::optional<hostcfg::Unusable> unusable_;
};

}  // namespace

std::variant<Arguments, Text> parse(std::span<const std::string> args) {
  Arguments a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--folder" || arg.starts_with("--folder=")) {
      if (a.folder) return messages::cli::usage_error("--folder given twice");
      if (arg == "--folder" && i + 1 == args.size()) return messages::cli::usage_error("--folder needs a folder");
      // The separate form takes the next argument whatever it looks like, even one starting with a
      // dash. The other form drops the nine characters of "--folder=", and may leave an empty
      // string.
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
      // A lone "-" is no option and counts as a command or operand.
      a.purge = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return messages::cli::usage_error(textops::text_join({"unknown option ", arg}));
    } else if (a.command.empty()) {
      // The first word that is no option is the command, later ones its operands; options may
      // stand before, between or after them.
      a.command = arg;
    } else {
      a.operands.push_back(arg);
    }
  }
  // --folder is left out of this check: it may stand without a command, for the window.
  if (a.command.empty() && !a.help && !a.version && (a.json || a.dry_run || a.purge))
    return messages::cli::usage_error("--json, --dry-run and --purge go with a command");
  return a;
}

int run(const Arguments& a, const Text& default_folder, Console& console, std::stop_token stop) {
  // Help and version are answered before the folder is looked at, so a wrong --folder does not
  // stop them; help wins if both are given.
  if (a.help) {
    console.out(messages::cli::help());
    return kDone;
  }
  if (a.version) {
    console.out("tarnwick " TARNWICK_VERSION);
    return kDone;
  }
  Text folder = default_folder;
  if (a.folder) {
    auto given = platform::host_folder_of_argument(*a.folder);
    if (!given) {
      // The console takes code page 936; a name that has no form in it is shown with its UTF-8
      // bytes as given.
      console.err(messages::cli::no_such_folder(textops::utf8_to_cp936(*a.folder).value_or(*a.folder), given.error()));
      return kUsage;
    }
    folder = *given;
  }
  return Command(a, std::move(folder), console, std::move(stop)).run();
}

int main(std::span<const std::string> args, const Text& default_folder, Console& console, std::stop_token stop) {
  auto parsed = parse(args);
  // The variant holds a Text only when parsing failed, so the get below cannot throw.
  if (const auto* error = std::get_if<Text>(&parsed)) {
    console.err(*error);
    return kUsage;
  }
  return run(std::get<Arguments>(parsed), default_folder, console, std::move(stop));
}

}  // namespace app::cli
