#include "messages/told.h"

#include <array>

#include "messages/messages.h"
#include "platform/files.h"
#include "textops/codepage.h"

namespace messages {
namespace {

using hostcfg::Code;
using textops::Text;

struct Row {
  Code code;
  int exit;
  std::string_view json;
};

// Every outcome, in the order of hostcfg::Code.
constexpr Row kTable[] = {
    {Code::done, hostcfg::kDone, ""},
    {Code::no_codes, hostcfg::kUsage, "no_codes"},
    {Code::purge_not_allowed, hostcfg::kUsage, "purge_not_allowed"},
    {Code::extra_operands, hostcfg::kUsage, "extra_operands"},
    {Code::bad_operand, hostcfg::kUsage, "bad_operand"},
    {Code::unknown_command, hostcfg::kUsage, "unknown_command"},
    {Code::unknown_option, hostcfg::kUsage, "unknown_option"},
    {Code::missing_argument, hostcfg::kUsage, "missing_argument"},
    {Code::bad_value, hostcfg::kUsage, "bad_value"},
    {Code::check_not_allowed, hostcfg::kUsage, "check_not_allowed"},
    {Code::force_not_allowed, hostcfg::kUsage, "force_not_allowed"},
    {Code::repeated_option, hostcfg::kUsage, "repeated_option"},
    {Code::empty_code, hostcfg::kUsage, "empty_code"},
    {Code::bad_code, hostcfg::kUsage, "bad_code"},
    {Code::empty_command, hostcfg::kUsage, "empty_command"},
    {Code::no_command, hostcfg::kUsage, "no_command"},
    {Code::bad_log, hostcfg::kUsage, "bad_log"},
    {Code::unknown_code, hostcfg::kUsage, "unknown_code"},
    {Code::ambiguous_code, hostcfg::kUsage, "ambiguous_code"},
    {Code::unwritable_code, hostcfg::kUsage, "unwritable_code"},
    {Code::no_folder, hostcfg::kUsage, "no_folder"},
    {Code::named_folder_not_cp936, hostcfg::kUsage, "folder_not_cp936"},
    {Code::no_document, hostcfg::kUnusable, "no_document"},
    {Code::folder_not_cp936, hostcfg::kUnusable, "folder_not_cp936"},
    {Code::document_empty, hostcfg::kUnusable, "document_empty"},
    {Code::document_unreadable, hostcfg::kUnusable, "document_unreadable"},
    {Code::document_incomplete, hostcfg::kUnusable, "document_incomplete"},
    {Code::interrupted_write, hostcfg::kUnusable, "interrupted_write"},
    {Code::document_too_large, hostcfg::kUnusable, "document_too_large"},
    {Code::no_memory, hostcfg::kUnusable, "no_memory"},
    {Code::no_markets_entry, hostcfg::kUnusable, "no_markets_entry"},
    {Code::original_unusable, hostcfg::kUnusable, "original_unusable"},
    {Code::original_unreadable, hostcfg::kUnusable, "original_unreadable"},
    {Code::log_unreadable, hostcfg::kUnusable, "log_unreadable"},
    {Code::unexpected, hostcfg::kUnusable, "unexpected_failure"},
    {Code::document_in_use, hostcfg::kWriteFailed, "document_in_use"},
    {Code::busy, hostcfg::kWriteFailed, "busy"},
    {Code::not_written, hostcfg::kWriteFailed, "not_written"},
    {Code::changed_meanwhile, hostcfg::kWriteFailed, "changed_meanwhile"},
    {Code::terminal_running, hostcfg::kWriteFailed, "terminal_running"},
    {Code::interrupted, hostcfg::kWriteFailed, "interrupted"},
    {Code::script_unreadable, hostcfg::kWriteFailed, "script_unreadable"},
    {Code::script_not_written, hostcfg::kWriteFailed, "script_not_written"},
    {Code::script_other_lines, hostcfg::kWriteFailed, "script_other_lines"},
    {Code::purge_left, hostcfg::kPartly, "purge_left"},
    {Code::purge_refused, hostcfg::kPartly, "purge_refused"},
    {Code::terminal_running_warning, hostcfg::kDone, "terminal_running"},
    {Code::original_not_kept, hostcfg::kDone, "original_not_kept"},
    {Code::script_original_not_kept, hostcfg::kDone, "original_not_kept"},
    {Code::script_lines_dropped, hostcfg::kDone, "script_other_lines"},
    {Code::record_not_written, hostcfg::kDone, "record_not_written"},
    {Code::im_unknown, hostcfg::kDone, "im_unknown"},
    {Code::no_original, hostcfg::kDone, "no_original"},
    {Code::unreadable_records, hostcfg::kDone, "unreadable_records"},
};

constexpr bool in_order() {
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    if (static_cast<std::size_t>(kTable[i].code) != i) return false;
  }
  return static_cast<std::size_t>(Code::unreadable_records) + 1 == std::size(kTable);
}
static_assert(in_order(), "kTable holds every hostcfg::Code once, in order");

}  // namespace

Text detail::window_message(const hostcfg::Outcome& o) {
  switch (o.code) {
    case Code::done:
      return {};
    case Code::unwritable_code:
      return unwritable_code(o.subject);
    case Code::no_markets_entry:
      return no_markets_entry(shown(o.path));
    case Code::no_memory:
      return move_no_memory();
    case Code::changed_meanwhile:
      // Another program saved it, or took it away.
      return o.reason == platform::file_errc::changed ? document_changed(shown(o.path)) : document_gone(shown(o.path));
    case Code::script_unreadable:
    case Code::im_unknown:
      return script_not_read(shown(o.path), o.reason);
    case Code::script_not_written:
      return script_not_written(shown(o.path), o.reason);
    case Code::original_not_kept:
      return original_not_kept(shown(o.path), o.reason);
    case Code::script_original_not_kept:
      return script_original_not_kept(shown(o.path), o.reason);
    case Code::record_not_written:
      return record_not_written(shown(o.path), o.reason);
    case Code::terminal_running:
    case Code::terminal_running_warning:
      return terminal_running(o.subject);
    case Code::no_folder:
      return folder_not_found(o.subject, o.reason);
    case Code::named_folder_not_cp936:
    case Code::folder_not_cp936:
      return folder_name_unspellable(textops::utf8_to_cp936_for_display(o.subject));
    default:
      // A move whose write failed: held, busy, no permission, a full disk.
      return document_not_written(shown(o.path), o.reason);
  }
}

Told told(Code code) {
  const Row& row = kTable[static_cast<std::size_t>(code)];
  return {row.exit, row.json};
}

Text shown(std::string_view host_path) { return platform::display_path(host_path); }

Text reason(std::error_code error) { return platform::describe(error); }

std::string_view reason_code(const hostcfg::DataPurge& purge, std::error_code reason) {
  if (purge.refused == platform::file_errc::in_use_folder) return "in_use_folder";
  if (reason == platform::file_errc::dot_name) return "dot_name";
  if (reason == platform::file_errc::mount_point) return "mount_point";
  if (reason == platform::file_errc::resolves_elsewhere) return "resolves_elsewhere";
  if (reason == platform::file_errc::moved) return "moved";
  if (reason == std::make_error_code(std::errc::operation_canceled)) return "stopped";
  switch (platform::failure_kind(reason)) {
    case platform::FailureKind::in_use:
      return "in_use";
    case platform::FailureKind::denied:
      return "denied";
    case platform::FailureKind::read_only:
      return "read_only";
    case platform::FailureKind::not_a_file:
    case platform::FailureKind::missing:
      return "not_a_folder";
    default:
      return "other";
  }
}

Code purge_code(const hostcfg::DataPurge& purge) {
  return purge.refused == platform::file_errc::in_use_folder ? Code::purge_refused : Code::purge_left;
}

Text purge_message(const hostcfg::DataPurge& purge, std::string_view host_folder) {
  if (purge_code(purge) == Code::purge_refused) return purge_refused_in_use(purge.code, purge.in_use_code);
  return purge_left(purge.code, *purge.removal, host_folder);
}

Text folder_problem(const hostcfg::Outcome& outcome, std::string_view folder) {
  if (outcome.code == Code::no_markets_entry) return folder_without_markets_entry(folder);
  return folder_unusable(folder, outcome);
}

}  // namespace messages
