// history: the record of the changes made in the folder, oldest first.
#include "cli/command.h"
#include "cli/print.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "textops/codepage.h"

namespace cli::detail {
namespace {

using textops::Text;

// A field of a record (UTF-8) as the text output shows it: plain, so that a
// name that holds a control character or a line end forges nothing.
Text shown(std::string_view utf8) { return plain(textops::utf8_to_cp936_for_display(utf8)); }

// What a record changed: the markets before and after, and the
// instant-messaging state before and after for a change of the start script.
Text changed_of(const hostcfg::ChangeRecord& r) {
  const bool markets = !r.before.empty() || !r.after.empty();
  const bool im = !r.im_before.empty() || !r.im_after.empty();
  Text out = markets || !im ? textops::text_join({shown(r.before), " -> ", shown(r.after)}) : Text();
  if (im) out += textops::text_join({markets ? "; " : "", "im ", shown(r.im_before), " -> im ", shown(r.im_after)});
  return out;
}

std::vector<Text> lines_of(const hostcfg::ChangeRecord& r) {
  std::vector<Text> lines{
      textops::text_join({shown(r.time), "\t", shown(r.user), "@", shown(r.machine), "\t", shown(r.program), "\t",
                          shown(r.action), "\t", shown(r.outcome), "\t", changed_of(r)})};
  for (const std::string& line : r.dropped) lines.push_back(messages::cli::history_dropped(shown(line)));
  for (const hostcfg::PurgeRecord& p : r.purges) {
    lines.push_back(messages::cli::history_purge(shown(p.path), p.files, p.folders, p.bytes, p.left));
  }
  return lines;
}

Json json_of(const hostcfg::ChangeRecord& r) {
  Json purges = Json::array();
  for (const hostcfg::PurgeRecord& p : r.purges)
    purges.push_back(
        Json{{"path", p.path}, {"files", p.files}, {"folders", p.folders}, {"bytes", p.bytes}, {"left", p.left}});
  Json out{{"time", r.time},     {"user", r.user},     {"machine", r.machine}, {"program", r.program},
           {"folder", r.folder}, {"action", r.action}, {"outcome", r.outcome}, {"before", r.before},
           {"after", r.after},   {"purges", purges}};
  if (!r.im_before.empty() || !r.im_after.empty()) {
    out["im_before"] = r.im_before;
    out["im_after"] = r.im_after;
  }
  if (!r.dropped.empty()) out["dropped"] = r.dropped;
  return out;
}

}  // namespace

int history(const Command& c) {
  const Text path = c.session.log_path();
  c.report.member("log", json_path(path));
  auto history = c.session.history();
  if (!history && hostcfg::is_missing(history.error())) {
    c.report.line(messages::cli::no_history(messages::shown(path)));
    c.report.member("records", Json::array());
    return c.finish(kDone, false);
  }
  if (!history) return c.report.fail(hostcfg::failure(hostcfg::Code::log_unreadable, history.error(), path));
  Json records = Json::array();
  for (const hostcfg::ChangeRecord& record : history->records) {
    for (const Text& line : lines_of(record)) c.report.line(line);
    if (c.report.json()) records.push_back(json_of(record));
  }
  c.report.member("records", std::move(records));
  if (history->unreadable) {
    hostcfg::Outcome unreadable = hostcfg::failure(hostcfg::Code::unreadable_records);
    unreadable.count = history->unreadable;
    c.report.warn(unreadable);
  }
  return c.finish(kDone, false);
}

}  // namespace cli::detail
