// The administrators' command line's words: English, with the terminal's own
// names, and its help in Chinese and English. The literals are code page 936
// bytes, each followed by its Chinese, and each keeps its line whatever its
// length.
// clang-format off
#include <algorithm>

#include "messages/messages.h"
#include "messages/native.h"
#include "platform/files.h"
#include "textops/codepage.h"

namespace messages {

using textops::Text;

namespace cli {

namespace {

// Each language's help up to the lines of the commands, and what follows them.
std::string_view help_english_text();
std::string_view help_english_tail();
std::string_view help_chinese_text();
std::string_view help_chinese_tail();

}  // namespace

Text help(bool chinese_first, std::string_view commands_english, std::string_view commands_chinese) {
  const Text english = textops::text_join({"Usage: ", native::program(), help_english_text(), commands_english, help_english_tail()});
  const Text chinese = textops::text_join({"\xD3\xC3\xB7\xA8\xA3\xBA" /* 用法： */, native::program(), help_chinese_text(), commands_chinese, help_chinese_tail()});
  return chinese_first ? textops::text_join({chinese, "\n", english}) : textops::text_join({english, "\n", chinese});
}


Text unexpected_failure(std::string_view what) {
  return textops::text_join({"error: the command line failed where it did not expect to (",
                             textops::utf8_to_cp936_for_display(what), "); run the command again to see what it changes"});
}

Text unknown_codes(std::string_view codes) {
  return textops::text_join({"error: the market document has no market ", codes, "; nothing was changed"});
}

Text ambiguous_code(std::string_view code, std::string_view markets) {
  return textops::text_join({"error: the market code ", code, " names more than one market when letter case is ignored (",
                             markets, "); name it exactly as the listing shows it; nothing was changed"});
}

Text no_such_folder(std::string_view utf8_folder, std::error_code error) {
  const Text reason = error == platform::file_errc::bad_path
                          ? Text("its name holds a character that code page 936 cannot write, which the terminal's files cannot name")
                          : platform::describe(error);
  return textops::text_join(
      {"error: no terminal folder at ", textops::utf8_to_cp936_for_display(utf8_folder), ": ", reason});
}

Text unusable(const hostcfg::Outcome& why, std::string_view folder) {
  using hostcfg::Code;
  Text reason;
  switch (why.code) {
    case Code::no_document:
      reason = textops::text_join({"there is no ", native::path(hostcfg::kMarketDocumentPath.substr(1))});
      break;
    case Code::folder_not_cp936:
      reason = "the folder's name holds a character that code page 936 cannot write";
      break;
    case Code::document_empty:
      reason = "it is empty";
      break;
    case Code::document_unreadable:
      reason = textops::text_join({"it cannot be read: ", platform::describe(why.reason)});
      break;
    case Code::document_incomplete:
      reason = "it holds fewer than two sections";
      break;
    case Code::interrupted_write:
      reason = textops::text_join(
          {"an interrupted write left a copy that could not be put back: ", platform::describe(why.reason)});
      break;
    case Code::no_memory:
      reason = "it is too large for the memory available";
      break;
    default:
      reason = "it is too large (over 2 GiB, or more than the memory available)";
      break;
  }
  return textops::text_join({"error: the market document cannot be used: ", reason, " (looked in ", folder, ")"});
}

Text document_in_use() {
  return "error: another program holds the market document (the terminal, most likely); nothing was changed: close it, "
         "then run the command again";
}

Text interrupted() { return "error: interrupted while waiting; nothing was changed"; }

Text unwritable_code(std::string_view code) {
  return textops::text_join({"error: the market code \"", code,
                             "\" cannot stand in the markets list as one whole code (it is empty, or holds a space, a "
                             "tab, a line end, \"<\", \">\" or \"&\"); nothing was changed"});
}

Text current_folder_not_cp936(std::string_view utf8_folder, std::string_view own) {
  return textops::text_join({"error: the market document cannot be used: the current folder ",
                             textops::utf8_to_cp936_for_display(utf8_folder),
                             " has a name that holds a character code page 936 cannot write, which the terminal's ",
                             "files cannot name (and there is none in ",
                             own, ")"});
}

Text no_markets_entry() {
  return "error: the market document has no markets list this program can edit; nothing was changed";
}

Text not_written(std::error_code error) {
  if (error == platform::file_errc::busy)
    return "error: another copy of Tarnwick is writing the market document; nothing was changed (--wait SECONDS waits for it)";
  return textops::text_join({"error: the market document cannot be written (", platform::describe(error), "); nothing was changed"});
}

Text changed_meanwhile() {
  return "error: another program changed the market document meanwhile; nothing was changed, run the command again";
}

Text script_not_written(std::error_code error) {
  return textops::text_join({"error: the start script cannot be written (", platform::describe(error), "); nothing was changed"});
}

Text script_not_read(std::error_code error) {
  return textops::text_join({"error: the start script cannot be read (", platform::describe(error), "); nothing was changed"});
}

Text script_unknown(std::error_code error) {
  return textops::text_join({"the start script cannot be read (", platform::describe(error), "): the instant-messaging state is not known"});
}

Text terminal_running(std::string_view program) {
  return textops::text_join({"a program started from the terminal's folder is running (", program,
                             "); it may write its own settings back when it exits"});
}

Text terminal_still_running(std::string_view program) {
  return textops::text_join({"error: a program started from the terminal's folder is running (", program,
                             "); nothing was changed (close it, or see --if-terminal-running)"});
}

Text moved(bool dry_run, bool trim, std::string_view code, std::string_view name) {
  return textops::text_join({dry_run ? (trim ? "would trim " : "would restore ") : (trim ? "trimmed " : "restored "),
                             code, " ", name});
}

Text purged(const hostcfg::DataPurge& purge) {
  const Text folder = native::path(textops::text_join({"DATA\\", purge.code}));
  if (!purge.removal) return textops::text_join({"would purge ", folder});
  const platform::RemoveOutcome& removal = *purge.removal;
  if (purge.refused == platform::file_errc::in_use_folder)
    return textops::text_join(
        {"purge of ", folder, " refused: it is also the data folder of ", purge.in_use_code, ", a market in use"});
  if (removal.left == 0) {
    if (purge.tried) return textops::text_join({"would purge ", folder});
    return textops::text_join({"purged ", folder, ": ", count_with_separators(removal.removed), " entries removed"});
  }
  return textops::text_join({"purge of ", folder, purge.tried ? " would leave " : " left ",
                             count_with_separators(removal.left), " entries, first ",
                             platform::display_path(removal.first_left), ": ",
                             platform::describe(removal.first_reason)});
}

Text original_kept(std::string_view path) {
  return textops::text_join({"kept the market document as it was: ", path});
}

Text original_not_kept(std::error_code error) {
  return textops::text_join({"the market document as it was could not be kept beside it (", platform::describe(error),
                             "); reset cannot put this state back"});
}

Text script_original_kept(std::string_view path) {
  return textops::text_join({"kept the start script as it was: ", path});
}

Text script_original_not_kept(std::error_code error) {
  return textops::text_join({"the start script as it was could not be kept beside it (", platform::describe(error),
                             "); reset cannot put it back"});
}

Text script_other_lines(std::string_view lines, bool refused) {
  Text listed;
  for (std::size_t at = 0; at <= lines.size();) {
    const std::size_t end = std::min(lines.find('\n', at), lines.size());
    listed += textops::text_join({listed.empty() ? "\"" : ", \"", lines.substr(at, end - at), "\""});
    at = end + 1;
  }
  const Text script = native::path(hostcfg::kStartScriptPath.substr(1));
  if (!refused)
    return textops::text_join({"the start script ", script, " holds lines that are not the terminal's own, which replacing it drops: ", listed});
  return textops::text_join({"error: the start script ", script, " holds lines that are not the terminal's own, which replacing it would drop: ", listed,
                             "; nothing was changed (--force replaces it all the same)"});
}

Text record_not_written(std::string_view path, std::error_code error) {
  return textops::text_join({"the change was not recorded in ", path, " (", platform::describe(error), ")"});
}

Text reset_done(bool dry_run, std::string_view original) {
  return textops::text_join({dry_run ? "would put back the market document as it was: " : "put back the market document as it was: ", original});
}

Text script_reset_done(bool dry_run, std::string_view original) {
  return textops::text_join({dry_run ? "would put back the start script as it was: " : "put back the start script as it was: ", original});
}

Text no_original(std::string_view original) {
  return textops::text_join({"nothing to reset: there is no ", original,
                             " (Tarnwick has not changed this folder, or the copy was removed)"});
}

Text original_unusable(std::string_view original, std::error_code error) {
  return error ? textops::text_join({"error: the original copy ", original, " cannot be read (", platform::describe(error), "); nothing was changed"})
               : textops::text_join({"error: the original copy ", original, " holds no usable market document; nothing was changed"});
}

Text no_history(std::string_view log) { return textops::text_join({"no change recorded: there is no ", log}); }

Text history_unreadable(std::string_view log, std::error_code error) {
  return textops::text_join({"error: the record of changes ", log, " cannot be read (", platform::describe(error), ")"});
}

Text lines_not_records(std::size_t count) {
  return textops::text_join({count_with_separators(count), count == 1 ? " line of the log holds no record" : " lines of the log hold no record"});
}


Text im_set(bool dry_run, bool off) {
  return textops::text_join({dry_run ? "would set " : "set ", "\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6" /* 禁止即时通讯 */, off ? " on: " : " off: ",
                             off ? "the instant-messaging component is not started"
                                 : "the instant-messaging component is started"});
}

Text nothing_to_do() { return "nothing to change"; }


namespace {

std::string_view help_english_text() {
  return
      " [OPTION...] [COMMAND [CODE...]]\n"
      "Without a command the window opens (on Windows, tarnwick.exe opens it and tarnwick-cli.exe runs the commands).\n"
      "The terminal's folder is the one --folder names; else the program's own folder when it holds\n"
      "cfg\\system\\simpleconfig\\Market.xml; else the current folder when that holds it.\n"
      "Commands:\n"
      ;
}

// What follows the lines of the commands.
std::string_view help_english_tail() {
  return
      "A code given in another letter case names the one market whose code it is but for the case.\n"
      "Before their first change Tarnwick keeps the market document and the start script as they were, beside\n"
      "them (Market.xml.tarnwick-original, dzhmain.ds.tarnwick-original), and records every change in\n"
      "Market.xml.tarnwick-log.\n"
      "Options:\n"
      "  --folder DIR         the terminal's folder\n"
      "  --purge              with trim and ensure: also delete DATA\\<code> of every market left trimmed\n"
      "  --dry-run            says what would change and tries what the change needs; changes nothing\n"
      "  --check              the same, for detection scripts: exit status 5 when something would change\n"
      "  --json               prints one JSON object (schema tarnwick-cli/2), errors too\n"
      "  --wait SECONDS       waits that long for another copy of Tarnwick that is writing, and tries again when\n"
      "                       another program changed the document meanwhile\n"
      "  --if-terminal-running fail|warn|wait\n"
      "                       while the terminal runs: change nothing (the default; exit status 4), go ahead\n"
      "                       and warn (what 1.0 did by default), or wait for it to exit (as long as --wait\n"
      "                       says, a minute without it)\n"
      "  --force              with im and reset: replace a start script that holds lines other than the\n"
      "                       terminal's own (they are named either way)\n"
      "  --log FILE           records the changes in FILE instead\n"
      "  --bom                redirected output begins with a UTF-8 byte order mark\n"
      "  --                   ends the options: what follows is the command and its codes\n"
      "  -h, --help           this help, in Chinese and English\n"
      "  -V, --version        the version\n"
      "Exit status: 0 done or nothing to do, 1 done in part (a purge left entries), 2 usage error or unknown code,\n"
      "3 the market document (for reset, the original copy; for history, the log) cannot be used,\n"
      "4 it could not be written (held, no permission, the terminal running, a start script with lines of its own;\n"
      "nothing changed),\n"
      "5 with --check, something would change.\n";
}

std::string_view help_chinese_text() {
  return
      " [\xD1\xA1\xCF\xEE...] [\xC3\xFC\xC1\xEE [\xB4\xFA\xC2\xEB...]]\n" /*  [选项...] [命令 [代码...]]\n */
      "\xB2\xBB\xB8\xF8\xC3\xFC\xC1\xEE\xCA\xB1\xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA3\xA8\xD4\xDA Windows \xC9\xCF\xA3\xACtarnwick.exe \xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA3\xACtarnwick-cli.exe \xD6\xB4\xD0\xD0\xC3\xFC\xC1\xEE\xA3\xA9\xA1\xA3\n" /* 不给命令时打开窗口（在 Windows 上，tarnwick.exe 打开窗口，tarnwick-cli.exe 执行命令）。\n */
      "\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xCA\xC7 --folder \xB8\xF8\xB3\xF6\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBB\xC3\xBB\xD3\xD0\xB8\xF8\xB3\xF6\xCA\xB1\xA3\xAC\xCA\xC7\xB1\xBE\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC8\xE7\xB9\xFB\xC6\xE4\xD6\xD0\xD3\xD0\n" /* 终端文件夹是 --folder 给出的文件夹；没有给出时，是本程序所在的文件夹（如果其中有\n */
      "cfg\\system\\simpleconfig\\Market.xml\xA3\xA9\xA3\xAC\xB7\xF1\xD4\xF2\xCA\xC7\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC8\xE7\xB9\xFB\xC6\xE4\xD6\xD0\xD3\xD0\xA3\xA9\xA1\xA3\n" /* cfg\system\simpleconfig\Market.xml），否则是当前文件夹（如果其中有）。\n */
      "\xC3\xFC\xC1\xEE\xA3\xBA\n" /* 命令：\n */
      ;
}

// What follows the lines of the commands.
std::string_view help_chinese_tail() {
  return
      "\xB4\xFA\xC2\xEB\xB5\xC4\xD7\xD6\xC4\xB8\xB4\xF3\xD0\xA1\xD0\xB4\xD3\xEB\xCE\xC4\xBC\xFE\xD6\xD0\xB2\xBB\xCD\xAC\xCA\xB1\xA3\xAC\xC8\xE7\xB9\xFB\xD6\xBB\xD3\xD0\xD2\xBB\xB8\xF6\xCA\xD0\xB3\xA1\xB5\xC4\xB4\xFA\xC2\xEB\xD6\xBB\xB2\xEE\xB4\xF3\xD0\xA1\xD0\xB4\xA3\xAC\xBE\xCD\xCA\xC7\xD5\xE2\xB8\xF6\xCA\xD0\xB3\xA1\xA1\xA3\n" /* 代码的字母大小写与文件中不同时，如果只有一个市场的代码只差大小写，就是这个市场。\n */
      "\xB5\xDA\xD2\xBB\xB4\xCE\xD0\xDE\xB8\xC4\xD6\xAE\xC7\xB0\xA3\xACTarnwick \xB0\xD1\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xBA\xCD\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xD4\xAD\xD1\xF9\xB1\xA3\xB4\xE6\xD4\xDA\xC5\xD4\xB1\xDF\xA3\xA8Market.xml.tarnwick-original\xA1\xA2\n" /* 第一次修改之前，Tarnwick 把市场配置文件和启动脚本原样保存在旁边（Market.xml.tarnwick-original、\n */
      "dzhmain.ds.tarnwick-original\xA3\xA9\xA3\xAC\xB2\xA2\xB0\xD1\xC3\xBF\xB4\xCE\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xD4\xDA Market.xml.tarnwick-log \xD6\xD0\xA1\xA3\n" /* dzhmain.ds.tarnwick-original），并把每次修改记录在 Market.xml.tarnwick-log 中。\n */
      "\xD1\xA1\xCF\xEE\xA3\xBA\n" /* 选项：\n */
      "  --folder \xCE\xC4\xBC\xFE\xBC\xD0      \xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\n" /*   --folder 文件夹      终端文件夹\n */
      "  --purge              \xD3\xC3\xD3\xDA trim \xBA\xCD ensure\xA3\xBA\xCD\xAC\xCA\xB1\xC9\xBE\xB3\xFD\xC3\xBF\xB8\xF6\xB1\xBB\xBE\xAB\xBC\xF2\xCA\xD0\xB3\xA1\xB5\xC4 DATA\\<\xB4\xFA\xC2\xEB>\n" /*   --purge              用于 trim 和 ensure：同时删除每个被精简市场的 DATA\<代码>\n */
      "  --dry-run            \xD6\xBB\xCB\xB5\xBB\xE1\xB8\xC4\xCA\xB2\xC3\xB4\xA3\xAC\xB2\xA2\xBC\xEC\xB2\xE9\xD0\xDE\xB8\xC4\xD0\xE8\xD2\xAA\xB5\xC4\xCC\xF5\xBC\xFE\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xB2\xBB\xB8\xC4\n" /*   --dry-run            只说会改什么，并检查修改需要的条件；什么也不改\n */
      "  --check              \xCD\xAC\xC9\xCF\xA3\xAC\xB9\xA9\xBC\xEC\xB2\xE2\xBD\xC5\xB1\xBE\xCA\xB9\xD3\xC3\xA3\xBA\xD0\xE8\xD2\xAA\xD0\xDE\xB8\xC4\xCA\xB1\xCD\xCB\xB3\xF6\xC2\xEB\xCA\xC7 5\n" /*   --check              同上，供检测脚本使用：需要修改时退出码是 5\n */
      "  --json               \xCA\xE4\xB3\xF6\xD2\xBB\xB8\xF6 JSON \xB6\xD4\xCF\xF3\xA3\xA8\xB8\xF1\xCA\xBD tarnwick-cli/2\xA3\xA9\xA3\xAC\xB3\xF6\xB4\xED\xCA\xB1\xD2\xB2\xCA\xC7\n" /*   --json               输出一个 JSON 对象（格式 tarnwick-cli/2），出错时也是\n */
      "  --wait \xC3\xEB\xCA\xFD          \xB5\xC8\xB4\xFD\xD5\xFD\xD4\xDA\xD0\xB4\xC8\xEB\xB5\xC4\xC1\xED\xD2\xBB\xB8\xF6 Tarnwick \xD5\xE2\xC3\xB4\xBE\xC3\xA3\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCD\xAC\xCA\xB1\xD0\xDE\xB8\xC4\xC1\xCB\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xB1\xD6\xD8\xCA\xD4\n" /*   --wait 秒数          等待正在写入的另一个 Tarnwick 这么久；其他程序同时修改了市场配置文件时重试\n */
      "  --if-terminal-running fail|warn|wait\n" /*   --if-terminal-running fail|warn|wait\n */
      "                       \xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xCA\xB1\xA3\xBA\xCA\xB2\xC3\xB4\xD2\xB2\xB2\xBB\xB8\xC4\xA3\xA8\xC4\xAC\xC8\xCF\xA3\xAC\xCD\xCB\xB3\xF6\xC2\xEB 4\xA3\xA9\xA1\xA2\xD5\xD5\xB3\xA3\xD0\xDE\xB8\xC4\xB2\xA2\xBE\xAF\xB8\xE6\n" /*                        终端正在运行时：什么也不改（默认，退出码 4）、照常修改并警告\n */
      "                       \xA3\xA8" "1.0 \xB5\xC4\xC4\xAC\xC8\xCF\xD7\xF6\xB7\xA8\xA3\xA9\xA1\xA2\xBB\xF2\xB5\xC8\xD6\xD5\xB6\xCB\xCD\xCB\xB3\xF6\n" /*                        （1.0 的默认做法）、或等终端退出\n */
      "                       \xA3\xA8\xD7\xEE\xB6\xE0\xB5\xC8 --wait \xB8\xF8\xB3\xF6\xB5\xC4\xCA\xB1\xBC\xE4\xA3\xAC\xC3\xBB\xD3\xD0\xB8\xF8\xB3\xF6\xCA\xB1\xD2\xBB\xB7\xD6\xD6\xD3\xA3\xA9\n" /*                        （最多等 --wait 给出的时间，没有给出时一分钟）\n */
      "  --force              \xD3\xC3\xD3\xDA im \xBA\xCD reset\xA3\xBA\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xD6\xD0\xD3\xD0\xD6\xD5\xB6\xCB\xD7\xD4\xBC\xBA\xD2\xD4\xCD\xE2\xB5\xC4\xD0\xD0\xCA\xB1\xD2\xB2\xCC\xE6\xBB\xBB\xCB\xFC\n" /*   --force              用于 im 和 reset：启动脚本中有终端自己以外的行时也替换它\n */
      "  --log \xCE\xC4\xBC\xFE           \xB0\xD1\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xD4\xDA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xD6\xD0\n" /*   --log 文件           把修改记录在这个文件中\n */
      "  --bom                \xD6\xD8\xB6\xA8\xCF\xF2\xB5\xC4\xCA\xE4\xB3\xF6\xD2\xD4 UTF-8 \xD7\xD6\xBD\xDA\xCB\xB3\xD0\xF2\xB1\xEA\xBC\xC7\xBF\xAA\xCD\xB7\n" /*   --bom                重定向的输出以 UTF-8 字节顺序标记开头\n */
      "  --                   \xD1\xA1\xCF\xEE\xB5\xBD\xB4\xCB\xCE\xAA\xD6\xB9\xA3\xBA\xBA\xF3\xC3\xE6\xCA\xC7\xC3\xFC\xC1\xEE\xBA\xCD\xB4\xFA\xC2\xEB\n" /*   --                   选项到此为止：后面是命令和代码\n */
      "  -h, --help           \xB1\xBE\xCB\xB5\xC3\xF7\xA3\xA8\xD6\xD0\xCE\xC4\xBA\xCD\xD3\xA2\xCE\xC4\xA3\xA9\n" /*   -h, --help           本说明（中文和英文）\n */
      "  -V, --version        \xB0\xE6\xB1\xBE\n" /*   -V, --version        版本\n */
      "\xCD\xCB\xB3\xF6\xC2\xEB\xA3\xBA" "0 \xCD\xEA\xB3\xC9\xBB\xF2\xC3\xBB\xD3\xD0\xD0\xE8\xD2\xAA\xD0\xDE\xB8\xC4\xB5\xC4\xA3\xAC" "1 \xB2\xBF\xB7\xD6\xCD\xEA\xB3\xC9\xA3\xA8\xC7\xE5\xC0\xED\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xCA\xB1\xD3\xD0\xCE\xC4\xBC\xFE\xC3\xBB\xC4\xDC\xC9\xBE\xB3\xFD\xA3\xA9\xA3\xAC" "2 \xD3\xC3\xB7\xA8\xB4\xED\xCE\xF3\xBB\xF2\xCE\xB4\xD6\xAA\xB5\xC4\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB\xA3\xAC\n" /* 退出码：0 完成或没有需要修改的，1 部分完成（清理本地数据时有文件没能删除），2 用法错误或未知的市场代码，\n */
      "3 \xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xA3\xA8reset \xCA\xB1\xCA\xC7\xD4\xAD\xBC\xFE\xB8\xB1\xB1\xBE\xA3\xAChistory \xCA\xB1\xCA\xC7\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xA3\xA9\xB2\xBB\xBF\xC9\xD3\xC3\xA3\xAC\n" /* 3 市场配置文件（reset 时是原件副本，history 时是修改记录）不可用，\n */
      "4 \xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xA3\xA8\xCE\xC4\xBC\xFE\xB1\xBB\xD5\xBC\xD3\xC3\xA1\xA2\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xA1\xA2\xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA1\xA2\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xD6\xD0\xD3\xD0\xC6\xE4\xCB\xFB\xD0\xD0\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xB8\xC4\xA3\xA9\xA3\xAC" "5 \xD3\xC3\xC1\xCB --check \xB2\xA2\xC7\xD2\xD0\xE8\xD2\xAA\xD0\xDE\xB8\xC4\xA1\xA3\n" /* 4 无法写入（文件被占用、没有权限、终端正在运行、启动脚本中有其他行；什么也没改），5 用了 --check 并且需要修改。\n */;
}

}  // namespace

}  // namespace cli

}  // namespace messages
