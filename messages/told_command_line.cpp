// The command line's words for an outcome of the core.
#include "messages/messages.h"
#include "messages/told.h"

namespace messages {
namespace {

using hostcfg::Code;
using textops::Text;

// The folder or folders a failed load looked in, as the command line names them.
Text looked_in(const hostcfg::Outcome& outcome) {
  return cli::looked_in(outcome.path.empty() ? Text() : shown(outcome.path),
                        outcome.detail.empty() ? Text() : shown(outcome.detail));
}

}  // namespace

Text detail::command_line_message(const hostcfg::Outcome& o) {
  switch (o.code) {
    case Code::done:
      return {};
    case Code::unknown_code:
      return cli::unknown_codes(o.subject);
    case Code::ambiguous_code:
      return cli::ambiguous_code(o.subject, o.detail);
    case Code::unwritable_code:
      return cli::unwritable_code(o.subject);
    case Code::no_folder:
    case Code::named_folder_not_cp936:
      return cli::no_such_folder(o.subject, o.reason);
    case Code::folder_not_cp936:
      if (!o.subject.empty() && !o.path.empty()) return cli::current_folder_not_cp936(o.subject, looked_in(o));
      return cli::unusable(o, looked_in(o));
    case Code::no_document:
    case Code::document_empty:
    case Code::document_unreadable:
    case Code::document_incomplete:
    case Code::interrupted_write:
    case Code::document_too_large:
      return cli::unusable(o, looked_in(o));
    case Code::no_memory:
      // Running out while loading says which document would not fit.
      return o.path.empty() ? cli::no_memory() : cli::unusable(o, looked_in(o));
    case Code::no_markets_entry:
      return cli::no_markets_entry();
    case Code::original_unusable:
      return cli::original_unusable(shown(o.path), {});
    case Code::original_unreadable:
      return cli::original_unusable(shown(o.path), o.reason);
    case Code::log_unreadable:
      return cli::history_unreadable(shown(o.path), o.reason);
    case Code::unexpected:
      return cli::unexpected_failure(o.subject);
    case Code::document_in_use:
      return cli::document_in_use(o.path);
    case Code::busy:
    case Code::not_written:
      return cli::not_written(o.path, o.reason);
    case Code::changed_meanwhile:
      return cli::changed_meanwhile(o.path);
    case Code::terminal_running:
      return cli::terminal_still_running(o.subject);
    case Code::interrupted:
      return cli::interrupted();
    case Code::script_unreadable:
      return cli::script_not_read(o.path, o.reason);
    case Code::script_not_written:
      return cli::script_not_written(o.path, o.reason);
    case Code::purge_left:
    case Code::purge_refused:
      return o.subject;
    case Code::terminal_running_warning:
      return cli::terminal_running(o.subject);
    case Code::original_not_kept:
      return cli::original_not_kept(o.reason);
    case Code::script_original_not_kept:
      return cli::script_original_not_kept(o.reason);
    case Code::script_other_lines:
    case Code::script_lines_dropped:
      return cli::script_other_lines(o.subject, o.code == Code::script_other_lines);
    case Code::record_not_written:
      return cli::record_not_written(shown(o.path), o.reason);
    case Code::im_unknown:
      return cli::script_unknown(o.path, o.reason);
    case Code::no_original:
      return cli::no_original(shown(o.path));
    case Code::unreadable_records:
      return cli::lines_not_records(o.count);
    case Code::bad_log:
      return cli::bad_log(shown(o.path), o.subject);
    default:
      // The command line's own words: what the parse found.
      return cli::usage_error(o.subject);
  }
}

}  // namespace messages
