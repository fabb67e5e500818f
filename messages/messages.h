// Every text a user reads, composed in one place: code page 936 bytes, as the
// controls take them. A failure message says in one sentence what happened
// and in one what to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "hostcfg/market_document.h"
#include "hostcfg/market_moves.h"
#include "platform/files.h"
#include "textops/text.h"

namespace messages {

inline constexpr std::string_view kCaption = "Tarnwick";

[[nodiscard]] std::string_view failure_caption();
// The caption while a program started from the terminal's folder runs.
[[nodiscard]] std::string_view terminal_running_caption();
// While DATA\<code> is purged: the entries removed so far, out of `total`
// when that is known (and not passed yet); `closing` once the user asked to close.
[[nodiscard]] textops::Text purge_caption(std::string_view code, std::uint64_t removed,
                                          std::optional<std::uint64_t> total, bool closing);
// After a purge that removed something: what it deleted and freed.
[[nodiscard]] textops::Text purged_caption(std::string_view code, const platform::RemoveOutcome& removal);
// A market whose name holds "-" was trimmed: from the next start on it is
// listed nowhere, and how to list it (`name`: its display name).
[[nodiscard]] textops::Text hidden_from_next_start_caption(std::string_view name);
// The item of the trimmed list's menu that lists the markets a start lists
// nowhere, and the mark before each of them there.
[[nodiscard]] std::string_view show_hidden_markets();
[[nodiscard]] std::string_view hidden_mark();
// The folder opened is not the program's own: the one holding it, or the one
// the user picked last time (`folder` as the user reads it).
[[nodiscard]] textops::Text parent_folder_caption(std::string_view folder);
[[nodiscard]] textops::Text remembered_folder_caption(std::string_view folder);

// The messages about a file name it: `path` is where it is, as the platform
// writes paths (messages::shown).
// The market document could not be written; the move was undone.
[[nodiscard]] textops::Text document_not_written(std::string_view path, std::error_code error);
// Another program changed the document; nothing was written, the lists show it anew.
[[nodiscard]] textops::Text document_changed(std::string_view path);
// The document is gone or no longer usable; nothing was written.
[[nodiscard]] textops::Text document_gone(std::string_view path);
// The market's code cannot stand in the markets list as one whole code: the
// row was not moved.
[[nodiscard]] textops::Text unwritable_code(std::string_view code);
// The document has no markets list this program can edit; the move was undone.
[[nodiscard]] textops::Text no_markets_entry(std::string_view path);
// The folder named with --folder is not there (`utf8_folder` as given).
[[nodiscard]] textops::Text folder_not_found(std::string_view utf8_folder, std::error_code error);
// The document is too large for the memory available (or for a document at
// all); nothing was listed.
[[nodiscard]] textops::Text document_too_large();
// The start script could not be written; 禁止即时通讯 went back.
[[nodiscard]] textops::Text script_not_written(std::string_view path, std::error_code error);
// The start script could not be read; 禁止即时通讯 shows neither state.
[[nodiscard]] textops::Text script_not_read(std::string_view path, std::error_code error);
// Memory ran out during a move; nothing was written and the move was undone.
// A move made, but the copy of the document as it was before the first
// change, or the move's line in the record of changes, could not be written
// at `path` (as the platform writes it).
[[nodiscard]] textops::Text original_not_kept(std::string_view path, std::error_code error);
[[nodiscard]] textops::Text record_not_written(std::string_view path, std::error_code error);
[[nodiscard]] textops::Text move_no_memory();
// 禁止即时通讯 was set, but the start script as it was before could not be
// kept at `path` (as the platform writes it).
[[nodiscard]] textops::Text script_original_not_kept(std::string_view path, std::error_code error);
// The start script holds lines other than the terminal's own (`lines`, one a
// line), which a click of 禁止即时通讯 drops: the question asked before the
// script is replaced, and its button that goes ahead.
[[nodiscard]] textops::Text script_lines_question(std::string_view lines);
[[nodiscard]] std::string_view replace_script_button();
// The purge of DATA\<code> was refused: it is the data folder of the market
// in use `in_use_code` under another name.
[[nodiscard]] textops::Text purge_refused_in_use(std::string_view code, std::string_view in_use_code);
// The purge of DATA\<code> left entries: what it deleted and freed, and what
// stayed. `host_folder` shortens the path shown.
[[nodiscard]] textops::Text purge_left(std::string_view code, const platform::RemoveOutcome& outcome,
                                       std::string_view host_folder);
// A program started from the terminal's folder is running (`program`: its file name).
[[nodiscard]] textops::Text terminal_running(std::string_view program);

// The folder named `folder` (as the user reads it) holds no market document
// the window can work on, and why; each ends by offering the folder picker.
[[nodiscard]] textops::Text folder_unusable(std::string_view folder, const hostcfg::Outcome& why);
// Its document has markets but no markets entry: they show and cannot move.
[[nodiscard]] textops::Text folder_without_markets_entry(std::string_view folder);
// Its name holds a character code page 936 cannot write.
[[nodiscard]] textops::Text folder_name_unspellable(std::string_view folder);
// The buttons of those messages: the picker, or leave the window as it is.
[[nodiscard]] std::string_view pick_folder_button();
[[nodiscard]] std::string_view cancel_button();
// The title and the OK button of the folder picker.
[[nodiscard]] textops::Text choose_terminal_folder();
[[nodiscard]] std::string_view choose_this_folder();
// The system's folder picker could not be opened.
[[nodiscard]] textops::Text picker_not_opened(std::error_code error);

// The tooltip of a market's row: the size of DATA\<code> as measured ("at
// least" that, and how many folders could not be read, for a size measured
// in part), or why it has none; and while it is being measured.
[[nodiscard]] textops::Text data_size(const platform::Result<platform::TreeSize>& size);
[[nodiscard]] std::string_view data_size_measuring();
// A size as people read it: "512 字节", "3.0 GB" (units of 1024).
[[nodiscard]] textops::Text size_for_people(std::uint64_t bytes);

// Start-up failures, in Chinese and English.
[[nodiscard]] std::string_view no_display();
[[nodiscard]] std::string_view window_not_created();
// The window program, which tarnwick starts when given no command, could not
// be started (`utf8_path`: where it was looked for).
[[nodiscard]] textops::Text window_program_missing(std::string_view utf8_path, std::error_code error);

// The administrators' command line: in the user's language, Chinese or
// English, with the terminal's own names (the help in both). `folder` and
// the paths are as the platform writes paths.
namespace cli {
// Whether the command line speaks Chinese: the user's language (the locale
// on POSIX, the interface language on Windows), looked up once.
[[nodiscard]] bool speaks_chinese();
#ifdef TARNWICK_TEST_SEAMS
// Chinese or English whatever the user's language; nullopt: the user's again.
void speak_for_test(std::optional<bool> chinese);
#endif
// What begins a line of standard error that tells an error ("error: ") or a
// warning ("warning: "), in the language spoken.
[[nodiscard]] std::string_view error_mark();
[[nodiscard]] std::string_view warning_mark();
// The words of a usage error of the arguments, `subject` being the option,
// the command or the code concerned (for bad_value the option, whose words
// say what it takes; for empty_code the operand, empty or blank).
[[nodiscard]] textops::Text usage_words(hostcfg::Code code, std::string_view subject);
// A command given what it does not take (`operand_words`: what it takes, for
// bad_operand).
[[nodiscard]] textops::Text misused(hostcfg::Code code, std::string_view command, std::string_view operand_words);
// --log refused (`path` as given, `why_english` the core's reason).
[[nodiscard]] textops::Text bad_log(std::string_view path, std::string_view why_english);
// The folders a failed load looked in: the program's own (`own`, empty when
// code page 936 cannot name it) and the current one, when it looked there too.
[[nodiscard]] textops::Text looked_in(std::string_view own, std::string_view current);
// The listing's size of a data folder: "-" unmeasured, "2 bytes", or at
// least that and how many folders could not be read.
[[nodiscard]] textops::Text listed_size(std::optional<std::uint64_t> bytes, std::uint64_t unreadable);
// history's lines under a record: a line dropped from the start script, a purge.
[[nodiscard]] textops::Text history_dropped(std::string_view line);
[[nodiscard]] textops::Text history_purge(std::string_view path, std::uint64_t files, std::uint64_t folders,
                                          std::uint64_t bytes, std::uint64_t left);
// Complete in each language, `chinese_first` or English first, with the
// lines that list the commands (the command table's) in each.
[[nodiscard]] textops::Text help(bool chinese_first, std::string_view commands_english,
                                 std::string_view commands_chinese);
[[nodiscard]] textops::Text usage_error(std::string_view what);
// The window program given a command, --help or --version: whose they are.
[[nodiscard]] textops::Text window_runs_no_command();
[[nodiscard]] textops::Text unknown_codes(std::string_view codes);
// `markets`: the codes, comma-separated, that `code` could name.
[[nodiscard]] textops::Text ambiguous_code(std::string_view code, std::string_view markets);
// --folder names no folder that can be used (`utf8_folder` as given).
[[nodiscard]] textops::Text no_such_folder(std::string_view utf8_folder, std::error_code error);
// `folder`: where the document was looked for (more than one, when the
// program looked in two).
[[nodiscard]] textops::Text unusable(const hostcfg::Outcome& why, std::string_view folder);
// Another program holds the document; a wait interrupted; a code that cannot
// stand in the markets list as one whole code.
[[nodiscard]] textops::Text document_in_use(std::string_view path);
[[nodiscard]] textops::Text interrupted();
[[nodiscard]] textops::Text unwritable_code(std::string_view code);
// No --folder, no document in the program's folder (`own`), and a current
// folder that no host path can name.
[[nodiscard]] textops::Text current_folder_not_cp936(std::string_view utf8_folder, std::string_view own);
[[nodiscard]] textops::Text no_markets_entry();
[[nodiscard]] textops::Text not_written(std::string_view path, std::error_code error);
[[nodiscard]] textops::Text changed_meanwhile(std::string_view path);
[[nodiscard]] textops::Text script_not_written(std::string_view path, std::error_code error);
[[nodiscard]] textops::Text script_not_read(std::string_view path, std::error_code error);
// A warning of the listing: the IM state is not known.
[[nodiscard]] textops::Text script_unknown(std::string_view path, std::error_code error);
// A warning (the change goes ahead), and the failure of --if-terminal-running.
[[nodiscard]] textops::Text terminal_running(std::string_view program);
[[nodiscard]] textops::Text terminal_still_running(std::string_view program);
// "trimmed SH 上海证券交易所", or "would trim ..." for a dry run.
[[nodiscard]] textops::Text moved(bool dry_run, bool trim, std::string_view code, std::string_view name);
// "purged DATA\SH: 4 entries removed", or what stayed and why; "would purge
// DATA\SH" for a purge not carried out (a dry run), or what it would leave.
[[nodiscard]] textops::Text purged(const hostcfg::DataPurge& purge);
// The original copy, kept now (`path`), or not (a warning); the same of the
// start script's.
[[nodiscard]] textops::Text original_kept(std::string_view path);
[[nodiscard]] textops::Text original_not_kept(std::error_code error);
[[nodiscard]] textops::Text script_original_kept(std::string_view path);
[[nodiscard]] textops::Text script_original_not_kept(std::error_code error);
// The start script holds lines that are not the terminal's own (`lines`, one
// a line), which replacing it drops: a warning, or (`refused`, no --force)
// the error that changed nothing.
[[nodiscard]] textops::Text script_other_lines(std::string_view lines, bool refused);
// A warning: the change stands, its record could not be written.
[[nodiscard]] textops::Text record_not_written(std::string_view path, std::error_code error);
// reset: done (or would be), nothing to put back, or an original that
// cannot be used (`error` empty: it holds no usable document).
[[nodiscard]] textops::Text reset_done(bool dry_run, std::string_view original);
[[nodiscard]] textops::Text script_reset_done(bool dry_run, std::string_view original);
[[nodiscard]] textops::Text no_original(std::string_view original);
[[nodiscard]] textops::Text original_unusable(std::string_view original, std::error_code error);
// history: no log, a log that cannot be read, lines that hold no record.
[[nodiscard]] textops::Text no_history(std::string_view log);
[[nodiscard]] textops::Text history_unreadable(std::string_view log, std::error_code error);
[[nodiscard]] textops::Text lines_not_records(std::size_t count);
// Memory ran out: the document is too large for the memory available.
[[nodiscard]] textops::Text no_memory();
// A failure the program did not foresee (`what`: its words, UTF-8).
[[nodiscard]] textops::Text unexpected_failure(std::string_view what);
// `off`: the component is not started (禁止即时通讯 checked).
[[nodiscard]] textops::Text im_set(bool dry_run, bool off);
[[nodiscard]] textops::Text nothing_to_do();
// tarnwick.exe was given a command: that is tarnwick-cli.exe's.
[[nodiscard]] textops::Text use_the_console_program();
// Started by a double-click, after the help: the console closes on a key.
[[nodiscard]] std::string_view press_any_key(bool chinese);
}  // namespace cli

// 12,345
[[nodiscard]] textops::Text count_with_separators(std::uint64_t n);

}  // namespace messages
