// history: the record of the changes made in the folder, oldest first.
#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"
#include "textops/codepage.h"

namespace cli::detail {
namespace {

using textops::Text;

// The record's fields are UTF-8, while report lines are CP936 text that the console turns back
// into UTF-8. Only the text lines pass through here; json_of takes the fields unconverted.
Text shown(std::string_view utf8) { return textops::utf8_to_cp936_for_display(utf8); }

// One tab-separated line for the change, then one line per purge, each starting with a tab so that
// it reads as belonging to the change above it.
std::vector<Text> lines_of(const hostcfg::ChangeRecord& r) {
  std::vector<Text> lines{
      textops::text_join({shown(r.time), "\t", shown(r.user), "@", shown(r.machine), "\t", shown(r.program), "\t",
                          shown(r.action), "\t", shown(r.outcome), "\t", shown(r.before), " -> ", shown(r.after)})};
  for (const hostcfg::PurgeRecord& p : r.purges) {
    lines.push_back(textops::text_join(
        {"\tpurged ", shown(p.path), ": ", messages::count_with_separators(p.files), " files, ",
         messages::count_with_separators(p.folders), " folders, ", messages::count_with_separators(p.bytes), " bytes",
         p.left ? textops::text_join({", ", messages::count_with_separators(p.left), " entries left"}) : Text()}));
  }
  return lines;
}

// The strings go through json_utf8, which brings its own quotes. The counts are written without
// separators, since here they must be JSON numbers.
std::string json_of(const hostcfg::ChangeRecord& r) {
  std::string purges;
  for (const hostcfg::PurgeRecord& p : r.purges) {
    purges += (purges.empty() ? "" : ",") + std::string("{\"path\":") + json_utf8(p.path) +
              ",\"files\":" + std::to_string(p.files) + ",\"folders\":" + std::to_string(p.folders) +
              ",\"bytes\":" + std::to_string(p.bytes) + ",\"left\":" + std::to_string(p.left) + "}";
  }
  return "{\"time\":" + json_utf8(r.time) + ",\"user\":" + json_utf8(r.user) + ",\"machine\":" + json_utf8(r.machine) +
         ",\"program\":" + json_utf8(r.program) + ",\"folder\":" + json_utf8(r.folder) +
         ",\"action\":" + json_utf8(r.action) + ",\"outcome\":" + json_utf8(r.outcome) +
         ",\"before\":" + json_utf8(r.before) + ",\"after\":" + json_utf8(r.after) + ",\"purges\":[" + purges + "]}";
}

}  // namespace

// Operands, --purge and --check are refused before the log is looked for, so a usage error reads
// nothing.
int history(const Command& c) {
  if (!c.a.operands.empty()) return c.usage("extra_operands", "history takes no codes");
  if (c.a.purge) return c.usage("purge_not_allowed", "history takes no --purge");
  if (c.a.check) return c.usage("check_not_allowed", "history changes nothing: --check goes with the commands that do");
  const Text path = c.recorder.log_path(c.folder);
  const Text shown_path = platform::display_path(path);
  // Told before the read, so the report has the log's path even when reading it fails.
  c.report.member("log", json_path(path));
  auto history = hostcfg::read_history(path);
  // A log that does not exist is an empty history and ends with kDone; "records" is still given,
  // as an empty array. Any other failure to read ends with kUnusable.
  if (!history && platform::failure_kind(history.error()) == platform::FailureKind::missing) {
    c.report.line(messages::cli::no_history(shown_path));
    c.report.member("records", "[]");
    return c.report.finish(kDone, false);
  }
  if (!history)
    return c.report.fail(kUnusable, "log_unreadable", messages::cli::history_unreadable(shown_path, history.error()));
  std::string records;
  for (const hostcfg::ChangeRecord& record : history->records) {
    for (const Text& line : lines_of(record)) c.report.line(line);
    // The lines are made in either mode, the JSON only when it is asked for.
    if (c.report.json()) records += (records.empty() ? "" : ",") + json_of(record);
  }
  c.report.member("records", "[" + records + "]");
  // Lines that are not records cost a warning with their count; the records that could be read are
  // still told, and the status stays kDone.
  if (history->unreadable) c.report.warn("unreadable_records", messages::cli::lines_not_records(history->unreadable));
  return c.report.finish(kDone, false);
}

}  // namespace cli::detail
