// The administrators' command line's words: English, or Chinese when the
// user's language is, with the terminal's own names and the paths as the
// platform writes them; its help in Chinese and English. The literals are
// code page 936 bytes, each followed by its Chinese, and each keeps its line
// whatever its length.
// clang-format off
#include <algorithm>

#include "messages/cli_native.h"
#include "messages/cli_words.h"
#include "messages/messages.h"
#include "messages/native.h"
#include "messages/told.h"
#include "platform/files.h"
#include "textops/codepage.h"

namespace messages {

using textops::Text;

namespace cli {

namespace {

// Each language's help up to the lines of the commands, and what follows them.
std::string_view help_english_text();
// The four help texts are defined at the end of the file, where the unnamed namespace is opened
// again; both blocks are one namespace, so help can call them before that. They return views of
// string literals, which live as long as the program.
std::string_view help_english_tail();
std::string_view help_chinese_text();
std::string_view help_chinese_tail();

// A file named in a message, after its noun: " /srv/terminal/cfg/..." (as
// the platform writes paths); nothing when the outcome names none.
Text of_file(std::string_view path) { return path.empty() ? Text() : textops::text_join({" ", shown(path)}); }

// Why a file could not be used, in Chinese: the system's words only where no
// words of ours fit (its own are in the C locale's English here).
Text reason_in_chinese(std::error_code error) {
  using platform::file_errc;
  // The file layer's own codes are tested before the kinds in the switch below, since they say
  // more than a kind can. A code matched here returns at once and does not reach the switch.
  if (error == file_errc::busy) return "\xC1\xED\xD2\xBB\xB8\xF6 Tarnwick \xD5\xFD\xD4\xDA\xD0\xB4\xC8\xEB\xCB\xFC" /* 另一个 Tarnwick 正在写入它 */;
  if (error == file_errc::changed) return "\xCB\xFC\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD0\xDE\xB8\xC4\xC1\xCB" /* 它被其他程序修改了 */;
  if (error == file_errc::unsteady) return "\xB6\xC1\xC8\xA1\xCA\xB1\xCB\xFC\xB2\xBB\xB6\xCF\xB1\xE4\xBB\xAF\xA3\xAC\xBF\xC9\xC4\xDC\xD5\xFD\xB1\xBB\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xD0\xB4\xC8\xEB" /* 读取时它不断变化，可能正被行情终端写入 */;
  if (error == file_errc::too_large) return "\xCE\xC4\xBC\xFE\xCC\xAB\xB4\xF3" /* 文件太大 */;
  // The space before 936 also ends the escape: a hex escape takes in as many hex digits as follow
  // it, so a 9 straight after \xB3 would be read as part of it and give a value too large for a
  // char. Text put right after an escape must not begin with 0-9, a-f or A-F.
  if (error == file_errc::bad_path) return "\xC2\xB7\xBE\xB6\xD6\xD0\xD3\xD0\xB4\xFA\xC2\xEB\xD2\xB3 936 \xCE\xDE\xB7\xA8\xCA\xE9\xD0\xB4\xB5\xC4\xD7\xD6\xB7\xFB" /* 路径中有代码页 936 无法书写的字符 */;
  if (error == file_errc::mount_point) return "\xD5\xE2\xC0\xEF\xB9\xD2\xD4\xD8\xC1\xCB\xC1\xED\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xCF\xB5\xCD\xB3\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 这里挂载了另一个文件系统，为安全起见没有删除 */;
  if (error == file_errc::dot_name) return "\xC3\xFB\xB3\xC6\xD2\xD4\xB5\xE3\xBF\xAA\xCD\xB7\xA3\xAC\xB0\xB4\xB9\xE6\xD4\xF2\xB1\xA3\xC1\xF4" /* 名称以点开头，按规则保留 */;
  if (error == file_errc::resolves_elsewhere) return "\xCB\xFC\xCA\xB5\xBC\xCA\xD6\xB8\xCF\xF2\xB1\xF0\xB4\xA6\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 它实际指向别处，为安全起见没有删除 */;
  if (error == file_errc::in_use_folder) return "\xCB\xFC\xD2\xB2\xCA\xC7\xD2\xBB\xB8\xF6\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xCA\xD0\xB3\xA1\xB5\xC4\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 它也是一个正在使用的市场的数据文件夹，为安全起见没有删除 */;
  if (error == file_errc::moved) return "\xC9\xBE\xB3\xFD\xB9\xFD\xB3\xCC\xD6\xD0\xCE\xC4\xBC\xFE\xBC\xD0\xB1\xBB\xD2\xC6\xB6\xAF\xC1\xCB" /* 删除过程中文件夹被移动了 */;
  // Here both sides are error codes, so the category has to match as well as the number. This code
  // and the next are of the generic category; one of the system category goes on to the kinds
  // below.
  if (error == std::make_error_code(std::errc::not_a_directory)) return "\xCB\xFC\xB2\xBB\xCA\xC7\xCE\xC4\xBC\xFE\xBC\xD0" /* 它不是文件夹 */;
  if (error == std::make_error_code(std::errc::operation_canceled)) return "\xB2\xD9\xD7\xF7\xB1\xBB\xD6\xD0\xD6\xB9" /* 操作被中止 */;
  // There is no default: the kind other, and a kind that has no case here, leave the switch and
  // get the system's own words.
  switch (platform::failure_kind(error)) {
    case platform::FailureKind::in_use:
      return "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3" /* 文件正被其他程序使用 */;
    case platform::FailureKind::denied:
      return "\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE" /* 没有权限 */;
    case platform::FailureKind::read_only:
      return "\xCE\xC4\xBC\xFE\xBB\xF2\xCB\xFC\xCB\xF9\xD4\xDA\xB5\xC4\xB4\xC5\xC5\xCC\xCA\xC7\xD6\xBB\xB6\xC1\xB5\xC4" /* 文件或它所在的磁盘是只读的 */;
    case platform::FailureKind::disk_full:
      return "\xB4\xC5\xC5\xCC\xD2\xD1\xC2\xFA" /* 磁盘已满 */;
    case platform::FailureKind::missing:
      return "\xCE\xC4\xBC\xFE\xBB\xF2\xCB\xFC\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xBB\xB4\xE6\xD4\xDA" /* 文件或它所在的文件夹不存在 */;
    case platform::FailureKind::not_a_file:
      return "\xD5\xE2\xB8\xF6\xCE\xBB\xD6\xC3\xC9\xCF\xB2\xBB\xCA\xC7\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE" /* 这个位置上不是普通文件 */;
    case platform::FailureKind::no_memory:
      return "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3" /* 内存不足 */;
    case platform::FailureKind::other:
      break;
  }
  return textops::text_join({"\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 系统报告： */, platform::describe(error)});
}

}  // namespace

// Both languages are built and shown whatever the user's is; chinese_first settles the order
// alone, and an empty line parts the two. The caller gives the lines of the commands in each
// language, and they have to end in a line end, as the tail follows straight after them. The
// joined text goes through native::path as a whole, those lines included.
Text help(bool chinese_first, std::string_view commands_english, std::string_view commands_chinese) {
  // The order of the pieces is the layout: the program's name, the usage and opening words, the
  // text on the folder, the commands, then the options and exit statuses. The Chinese text below
  // has to keep the same order.
  const Text english = textops::text_join({"Usage: ", native::program(), help_english_text(), cli_native::help_folder(false), "Commands:\n", commands_english, help_english_tail()});
  const Text chinese = textops::text_join({"\xD3\xC3\xB7\xA8\xA3\xBA" /* 用法： */, native::program(), help_chinese_text(), cli_native::help_folder(true), "\xC3\xFC\xC1\xEE\xA3\xBA\n" /* 命令：\n */, commands_chinese, help_chinese_tail()});
  // The help spells DATA\<code> as the platform writes its paths.
  return native::path(chinese_first ? textops::text_join({chinese, "\n", english}) : textops::text_join({english, "\n", chinese}));
}

// Words for a command given something it does not take, or not given what it needs. They carry no
// "error:" and do not go through usage_error here, as bad_log's do, so such a frame is left to the
// caller.
Text misused(hostcfg::Code code, std::string_view command, std::string_view operand_words) {
  using hostcfg::Code;
  switch (code) {
    case Code::extra_operands:
      return say({command, " takes no codes"}, {command, " \xBA\xF3\xC3\xE6\xB2\xBB\xB8\xFA\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB" /*  后面不跟市场代码 */});
    case Code::no_codes:
      return say({command, " needs at least one market code"}, {command, " \xBA\xF3\xC3\xE6\xD6\xC1\xC9\xD9\xD2\xAA\xD3\xD0\xD2\xBB\xB8\xF6\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB" /*  后面至少要有一个市场代码 */});
    // operand_words is used in this case alone, and the same text goes into both languages, so it
    // has to be words a user types rather than a phrase in English.
    case Code::bad_operand:
      return say({command, " takes ", operand_words, " (or on|off)"}, {command, " \xBA\xF3\xC3\xE6\xCA\xC7 " /*  后面是  */, operand_words, "\xA3\xA8\xBB\xF2 on|off\xA3\xA9" /* （或 on|off） */});
    case Code::purge_not_allowed:
      return say({command, " takes no --purge"}, {command, " \xB2\xBB\xC4\xDC\xBA\xCD --purge \xD2\xBB\xC6\xF0\xD3\xC3" /*  不能和 --purge 一起用 */});
    case Code::check_not_allowed:
      return say({command, " changes nothing: --check goes with the commands that do"}, {command, " \xCA\xB2\xC3\xB4\xD2\xB2\xB2\xBB\xB8\xC4\xA3\xBA--check \xD2\xAA\xBA\xCD\xD0\xDE\xB8\xC4\xCE\xC4\xBC\xFE\xB5\xC4\xC3\xFC\xC1\xEE\xD2\xBB\xC6\xF0\xD3\xC3" /*  什么也不改：--check 要和修改文件的命令一起用 */});
    // Meant for force_not_allowed, but any other code that gets this far is told with the --force
    // words too. A new kind of misuse needs a case of its own above.
    default:
      return say({command, " writes no start script: --force goes with im and reset"}, {command, " \xB2\xBB\xD0\xB4\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xA3\xBA--force \xD2\xAA\xBA\xCD im \xBB\xF2 reset \xD2\xBB\xC6\xF0\xD3\xC3" /*  不写启动脚本：--force 要和 im 或 reset 一起用 */});
  }
}

// The path and the reason follow --log, and usage_error gives the frame. In English the reason is
// shown as it comes; in Chinese it is looked up by its exact words. A log.txt under DATA reads,
// inside that frame, "--log log.txt lies in the terminal's DATA folder, which a purge deletes".
Text bad_log(std::string_view path, std::string_view why_english) {
  if (!speaks_chinese()) return usage_error(textops::text_join({"--log ", path, " ", why_english}));
  // The core's reasons, each in Chinese.
  struct Words {
    std::string_view english, chinese;
  };
  // The English column has to repeat the reasons in Session::use_log letter for letter, as the
  // words themselves are the key. Reword one there alone and Chinese users get the English
  // sentence; a new reason there needs a row here.
  static constexpr Words kWords[] = {
      {"names no file that can be written", "\xD6\xB8\xB5\xC4\xB2\xBB\xCA\xC7\xBF\xC9\xD2\xD4\xD0\xB4\xC8\xEB\xB5\xC4\xCE\xC4\xBC\xFE" /* 指的不是可以写入的文件 */},
      {"is one of the terminal's files, or this program's copy of one", "\xCA\xC7\xD6\xD5\xB6\xCB\xD7\xD4\xBC\xBA\xB5\xC4\xCE\xC4\xBC\xFE\xA3\xAC\xBB\xF2\xB1\xBE\xB3\xCC\xD0\xF2\xB1\xA3\xB4\xE6\xB5\xC4\xD4\xAD\xBC\xFE\xB8\xB1\xB1\xBE" /* 是终端自己的文件，或本程序保存的原件副本 */},
      {"lies in the terminal's DATA folder, which a purge deletes", "\xD4\xDA\xD6\xD5\xB6\xCB\xB5\xC4 DATA \xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xA3\xAC\xC7\xE5\xC0\xED\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xCA\xB1\xBB\xE1\xB1\xBB\xC9\xBE\xB3\xFD" /* 在终端的 DATA 文件夹中，清理本地数据时会被删除 */},
      {"is a file that holds no record of this program", "\xCA\xC7\xD2\xBB\xB8\xF6\xB2\xBB\xBA\xAC\xB1\xBE\xB3\xCC\xD0\xF2\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xB5\xC4\xCE\xC4\xBC\xFE" /* 是一个不含本程序修改记录的文件 */},
  };
  // The reason as given is the fallback, so one that has no row is still shown, in English.
  std::string_view chinese = why_english;
  for (const Words& words : kWords) {
    // The English texts of the rows differ, so at most one matches, and going on after a match
    // changes nothing.
    if (words.english == why_english) chinese = words.chinese;
  }
  return usage_error(textops::text_join({"--log ", path, " ", chinese}));
}

// The failure's own text comes as UTF-8 while the messages are code page 936, so it is converted
// before it is set between the brackets. The words do not claim that nothing was changed: the
// failure may have come after a write, so the user is sent back to the command to see what is
// still to do.
Text unexpected_failure(std::string_view what) {
  const Text words = textops::utf8_to_cp936_for_display(what);
  return say({"error: the command line failed where it did not expect to (", words, "); run the command again to see what it changes"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xC3\xFC\xC1\xEE\xD0\xD0\xD4\xDA\xD2\xE2\xC1\xCF\xD6\xAE\xCD\xE2\xB5\xC4\xB5\xD8\xB7\xBD\xCA\xA7\xB0\xDC\xC1\xCB\xA3\xA8" /* 错误：命令行在意料之外的地方失败了（ */, words, "\xA3\xA9\xA3\xBB\xC7\xEB\xD4\xD9\xD4\xCB\xD0\xD0\xD2\xBB\xB4\xCE\xC3\xFC\xC1\xEE\xA3\xAC\xBF\xB4\xCB\xFC\xBB\xE1\xB8\xC4\xCA\xB2\xC3\xB4" /* ）；请再运行一次命令，看它会改什么 */});
}

// codes goes into the sentence as it comes, so several have to be joined beforehand. ZZ gives
// "error: the market document has no market ZZ; nothing was changed".
Text unknown_codes(std::string_view codes) {
  return say({"error: the market document has no market ", codes, "; nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD6\xD0\xC3\xBB\xD3\xD0\xCA\xD0\xB3\xA1 " /* 错误：市场配置文件中没有市场  */, codes, "\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* ；什么也没有改 */});
}

// markets holds the candidates that differ from code in letter case alone. With markets SH and Sh
// in the document and sh asked for, neither can be preferred, so both are shown for the user to
// copy one exactly; the Chinese words name the list command as the place to find the spelling.
Text ambiguous_code(std::string_view code, std::string_view markets) {
  return say({"error: the market code ", code, " names more than one market when letter case is ignored (", markets, "); name it exactly as the listing shows it; nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xB2\xBB\xC7\xF8\xB7\xD6\xB4\xF3\xD0\xA1\xD0\xB4\xCA\xB1\xA3\xAC\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB " /* 错误：不区分大小写时，市场代码  */, code, " \xD6\xB8\xB5\xC4\xB2\xBB\xD6\xB9\xD2\xBB\xB8\xF6\xCA\xD0\xB3\xA1\xA3\xA8" /*  指的不止一个市场（ */, markets, "\xA3\xA9\xA3\xBB\xC7\xEB\xB0\xB4 list \xC1\xD0\xB3\xF6\xB5\xC4\xD0\xB4\xB7\xA8\xB8\xF8\xB3\xF6\xCB\xFC\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* ）；请按 list 列出的写法给出它；什么也没有改 */});
}

// The folder is taken in UTF-8, as the user gave it, because it may have no exact form in code
// page 936. The conversion for display is for the message alone and gives no name to open a file
// by.
Text no_such_folder(std::string_view utf8_folder, std::error_code error) {
  const Text folder = textops::utf8_to_cp936_for_display(utf8_folder);
  // With a bad path the folder may well exist and still be of no use, so the sentence explains the
  // name instead of giving a system reason. It returns before reason_in_chinese, whose words for
  // this code speak of a path in general.
  if (error == platform::file_errc::bad_path)
    return say({"error: no terminal folder at ", folder, ": its name holds a character that code page 936 cannot write, which the terminal's files cannot name"},
               {"\xB4\xED\xCE\xF3\xA3\xBA" /* 错误： */, folder, " \xB2\xBB\xCA\xC7\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA\xCB\xFC\xB5\xC4\xC3\xFB\xB3\xC6\xD6\xD0\xD3\xD0\xB4\xFA\xC2\xEB\xD2\xB3 936 \xCE\xDE\xB7\xA8\xCA\xE9\xD0\xB4\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xAC\xD6\xD5\xB6\xCB\xB5\xC4\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xD3\xC3\xD5\xE2\xD1\xF9\xB5\xC4\xC3\xFB\xB3\xC6" /*  不是终端文件夹：它的名称中有代码页 936 无法书写的字符，终端的文件无法用这样的名称 */});
  return say({"error: no terminal folder at ", folder, ": ", platform::describe(error)},
             {"\xB4\xED\xCE\xF3\xA3\xBA" /* 错误： */, folder, " \xB2\xBB\xCA\xC7\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA" /*  不是终端文件夹： */, reason_in_chinese(error)});
}

namespace {

// Why the market document cannot be used.
Text unusable_because(const hostcfg::Outcome& why) {
  using hostcfg::Code;
  // Each case gives a clause, not a whole message: unusable sets it between "cannot be used: " and
  // the folders looked in. A new case must therefore not begin with "error:" or end in a full
  // stop.
  switch (why.code) {
    case Code::no_document:
      // substr(1) drops the constant's first character, the separator that a path given to
      // HostFolder::path begins with (as "\\DATA" does in use_log), so the user reads a path
      // relative to the folder.
      return say({"there is no ", native::path(hostcfg::kMarketDocumentPath.substr(1))}, {"\xC3\xBB\xD3\xD0 " /* 没有  */, native::path(hostcfg::kMarketDocumentPath.substr(1))});
    case Code::folder_not_cp936:
      return say({"the folder's name holds a character that code page 936 cannot write"}, {"\xCE\xC4\xBC\xFE\xBC\xD0\xB5\xC4\xC3\xFB\xB3\xC6\xD6\xD0\xD3\xD0\xB4\xFA\xC2\xEB\xD2\xB3 936 \xCE\xDE\xB7\xA8\xCA\xE9\xD0\xB4\xB5\xC4\xD7\xD6\xB7\xFB" /* 文件夹的名称中有代码页 936 无法书写的字符 */});
    case Code::document_empty:
      return say({"it is empty"}, {"\xCB\xFC\xCA\xC7\xBF\xD5\xB5\xC4" /* 它是空的 */});
    case Code::document_unreadable:
      // Both wordings are built before say is called, so reason_in_chinese runs for English users
      // as well. It must stay free of side effects and not depend on the language in use.
      return say({"it cannot be read: ", platform::describe(why.reason)}, {"\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCB\xFC\xA3\xBA" /* 无法读取它： */, reason_in_chinese(why.reason)});
    case Code::document_incomplete:
      return say({"it holds fewer than two sections"}, {"\xCB\xFC\xB2\xBB\xB5\xBD\xC1\xBD\xBD\xDA" /* 它不到两节 */});
    case Code::interrupted_write:
      return say({"an interrupted write left a copy that could not be put back: ", platform::describe(why.reason)},
                 {"\xD2\xBB\xB4\xCE\xD6\xD0\xB6\xCF\xB5\xC4\xD0\xB4\xC8\xEB\xC1\xF4\xCF\xC2\xC1\xCB\xB8\xB1\xB1\xBE\xA3\xAC\xCE\xDE\xB7\xA8\xB7\xC5\xBB\xD8\xA3\xBA" /* 一次中断的写入留下了副本，无法放回： */, reason_in_chinese(why.reason)});
    // Memory ran out on a document that is otherwise within bounds, so no limit is named here,
    // unlike in the default case, which gives the 2 GiB one.
    case Code::no_memory:
      return say({"it is too large for the memory available"}, {"\xCB\xFC\xCC\xAB\xB4\xF3\xA3\xAC\xBF\xC9\xD3\xC3\xC4\xDA\xB4\xE6\xB7\xC5\xB2\xBB\xCF\xC2" /* 它太大，可用内存放不下 */});
    // document_too_large comes here, and so does any code without a case above: a new reason for
    // an unusable document would be told as too large until it gets a case of its own.
    default:
      return say({"it is too large (over 2 GiB, or more than the memory available)"}, {"\xCB\xFC\xCC\xAB\xB4\xF3\xA3\xA8\xB3\xAC\xB9\xFD 2 GiB\xA3\xAC\xBB\xF2\xB3\xAC\xB9\xFD\xBF\xC9\xD3\xC3\xC4\xDA\xB4\xE6\xA3\xA9" /* 它太大（超过 2 GiB，或超过可用内存） */});
  }
}

}  // namespace

// folder is text made ready beforehand and may name two folders; looked_in words a pair so that it
// reads on after "looked in". An empty document in /srv/t gives "error: the market document cannot
// be used: it is empty (looked in /srv/t)".
Text unusable(const hostcfg::Outcome& why, std::string_view folder) {
  return say({"error: the market document cannot be used: ", unusable_because(why), " (looked in ", folder, ")"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB2\xBB\xBF\xC9\xD3\xC3\xA3\xBA" /* 错误：市场配置文件不可用： */, unusable_because(why), "\xA3\xA8\xD5\xD2\xB9\xFD " /* （找过  */, folder, "\xA3\xA9" /* ） */});
}

// named brings its own leading space or is empty, so the sentence closes up when there is no path:
// "holds the market document (the terminal, most likely)". The other messages that use of_file
// rely on this too, so their next piece brings the space after the name.
Text document_in_use(std::string_view path) {
  const Text named = of_file(path);
  return say({"error: another program holds the market document", named, " (the terminal, most likely); nothing was changed: close it, then run the command again"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE" /* 错误：市场配置文件 */, named, "\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD5\xBC\xD3\xC3\xA3\xA8\xB6\xE0\xB0\xEB\xCA\xC7\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xA3\xA9\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4\xA3\xBA\xC7\xEB\xB9\xD8\xB1\xD5\xCB\xFC\xA3\xAC\xD4\xD9\xD4\xCB\xD0\xD0\xD2\xBB\xB4\xCE\xC3\xFC\xC1\xEE" /* 正被其他程序占用（多半是行情终端）；什么也没有改：请关闭它，再运行一次命令 */});
}

// Fits a stop that came while waiting, before any write, which is what lets it say that nothing
// was changed. It would be wrong for a purge stopped half way, where entries may be gone already;
// purged tells that by its counts.
Text interrupted() { return say({"error: interrupted while waiting; nothing was changed"}, {"\xB4\xED\xCE\xF3\xA3\xBA\xB5\xC8\xB4\xFD\xCA\xB1\xB1\xBB\xD6\xD0\xB6\xCF\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* 错误：等待时被中断；什么也没有改 */}); }

// The code is quoted because it may be empty or end in a space: an empty one shows as a bare pair
// of quotes. The brackets put the rule into words, so a change in which codes may be written has
// to be carried into both languages here.
Text unwritable_code(std::string_view code) {
  return say({"error: the market code \"", code, "\" cannot stand in the markets list as one whole code (it is empty, or holds a space, a tab, a line end, \"<\", \">\" or \"&\"); nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB\xA1\xB0" /* 错误：市场代码“ */, code, "\xA1\xB1\xB2\xBB\xC4\xDC\xD7\xF7\xCE\xAA\xD2\xBB\xB8\xF6\xCD\xEA\xD5\xFB\xB5\xC4\xB4\xFA\xC2\xEB\xD0\xB4\xBD\xF8\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA3\xA8\xCB\xFC\xCA\xC7\xBF\xD5\xB5\xC4\xA3\xAC\xBB\xF2\xBA\xAC\xD3\xD0\xBF\xD5\xB8\xF1\xA1\xA2\xD6\xC6\xB1\xED\xB7\xFB\xA1\xA2\xBB\xBB\xD0\xD0\xA1\xA2\xA1\xB0<\xA1\xB1\xA1\xA2\xA1\xB0>\xA1\xB1\xBB\xF2\xA1\xB0&\xA1\xB1\xA3\xA9\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* ”不能作为一个完整的代码写进市场列表（它是空的，或含有空格、制表符、换行、“<”、“>”或“&”）；什么也没有改 */});
}

// For a document found nowhere while the current folder's name has no form in code page 936, the
// case that Session::name_folders_looked_in marks by turning no_document into folder_not_cp936.
// utf8_folder is that current folder; own is the folder that was looked in and held none.
Text current_folder_not_cp936(std::string_view utf8_folder, std::string_view own) {
  const Text folder = textops::utf8_to_cp936_for_display(utf8_folder);
  return say({"error: the market document cannot be used: the current folder ", folder, " has a name that holds a character code page 936 cannot write, which the terminal's files cannot name (and there is none in ", own, ")"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB2\xBB\xBF\xC9\xD3\xC3\xA3\xBA\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0 " /* 错误：市场配置文件不可用：当前文件夹  */, folder, " \xB5\xC4\xC3\xFB\xB3\xC6\xD6\xD0\xD3\xD0\xB4\xFA\xC2\xEB\xD2\xB3 936 \xCE\xDE\xB7\xA8\xCA\xE9\xD0\xB4\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xAC\xD6\xD5\xB6\xCB\xB5\xC4\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xD3\xC3\xD5\xE2\xD1\xF9\xB5\xC4\xC3\xFB\xB3\xC6\xA3\xA8" /*  的名称中有代码页 936 无法书写的字符，终端的文件无法用这样的名称（ */, own, " \xD6\xD0\xD2\xB2\xC3\xBB\xD3\xD0\xA3\xA9" /*  中也没有） */});
}

// Differs from unusable in what is missing: not the document, but a complete markets entry in it.
// Without one there is no place to write the new list, so the message names no folder or path to
// look into.
Text no_markets_entry() {
  return say({"error: the market document has no markets list this program can edit; nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD6\xD0\xC3\xBB\xD3\xD0\xB1\xBE\xB9\xA4\xBE\xDF\xBF\xC9\xD2\xD4\xD0\xDE\xB8\xC4\xB5\xC4\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* 错误：市场配置文件中没有本工具可以修改的市场列表；什么也没有改 */});
}

// Words for a failed write of the document, apart from one that another program holds
// (document_in_use) or has changed since the read (changed_meanwhile). All three promise that
// nothing was changed, so they fit a write that left the old document in place, not one done in
// part.
Text not_written(std::string_view path, std::error_code error) {
  const Text named = of_file(path);
  // Another copy of this program ends its write by itself, so the words point to --wait and leave
  // out the path and the reason. With document_in_use the holder is another program, which the
  // user has to close.
  if (error == platform::file_errc::busy)
    return say({"error: another copy of Tarnwick is writing the market document; nothing was changed (--wait SECONDS waits for it)"},
               {"\xB4\xED\xCE\xF3\xA3\xBA\xC1\xED\xD2\xBB\xB8\xF6 Tarnwick \xD5\xFD\xD4\xDA\xD0\xB4\xC8\xEB\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4\xA3\xA8--wait \xC3\xEB\xCA\xFD \xBF\xC9\xD2\xD4\xB5\xC8\xCB\xFC\xD0\xB4\xCD\xEA\xA3\xA9" /* 错误：另一个 Tarnwick 正在写入市场配置文件；什么也没有改（--wait 秒数 可以等它写完） */});
  return say({"error: the market document", named, " cannot be written (", platform::describe(error), "); nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE" /* 错误：无法写入市场配置文件 */, named, "\xA3\xA8" /* （ */, reason_in_chinese(error), "\xA3\xA9\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* ）；什么也没有改 */});
}

// The remedy is a new run, not a wait: the plan was made on a document that is no longer there,
// and a new run reads and plans afresh.
Text changed_meanwhile(std::string_view path) {
  const Text named = of_file(path);
  return say({"error: another program changed the market document", named, " meanwhile; nothing was changed, run the command again"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCD\xAC\xCA\xB1\xD0\xDE\xB8\xC4\xC1\xCB\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE" /* 错误：其他程序同时修改了市场配置文件 */, named, "\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4\xA3\xAC\xC7\xEB\xD4\xD9\xD4\xCB\xD0\xD0\xD2\xBB\xB4\xCE\xC3\xFC\xC1\xEE" /* ；什么也没有改，请再运行一次命令 */});
}

// There is no branch for busy here, unlike in not_written: such an error would be told by its
// reason in the brackets, without the hint at --wait.
Text script_not_written(std::string_view path, std::error_code error) {
  const Text named = of_file(path);
  return say({"error: the start script", named, " cannot be written (", platform::describe(error), "); nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE" /* 错误：无法写入启动脚本 */, named, "\xA3\xA8" /* （ */, reason_in_chinese(error), "\xA3\xA9\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* ）；什么也没有改 */});
}

// An error that ends the command, hence "nothing was changed". script_unknown tells the same
// failure to a run that goes on, so the two must not be exchanged.
Text script_not_read(std::string_view path, std::error_code error) {
  const Text named = of_file(path);
  return say({"error: the start script", named, " cannot be read (", platform::describe(error), "); nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE" /* 错误：无法读取启动脚本 */, named, "\xA3\xA8" /* （ */, reason_in_chinese(error), "\xA3\xA9\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* ）；什么也没有改 */});
}

// A warning, without "error:" or "nothing was changed": what is lost is the answer whether the
// component starts, not the run. The state is called unknown rather than taken to be on or off.
Text script_unknown(std::string_view path, std::error_code error) {
  const Text named = of_file(path);
  return say({"the start script", named, " cannot be read (", platform::describe(error), "): the instant-messaging state is not known"},
             {"\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE" /* 无法读取启动脚本 */, named, "\xA3\xA8" /* （ */, reason_in_chinese(error), "\xA3\xA9\xA3\xBA\xB2\xBB\xD6\xAA\xB5\xC0\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xD7\xE9\xBC\xFE\xCA\xC7\xB7\xF1\xC6\xF4\xB6\xAF" /* ）：不知道即时通讯组件是否启动 */});
}

// A warning for a change that goes ahead. The risk it names is that the running program still has
// its former settings and writes them over the change when it exits. terminal_still_running is the
// refusal.
Text terminal_running(std::string_view program) {
  return say({"a program started from the terminal's folder is running (", program, "); it may write its own settings back when it exits"},
             {"\xB4\xD3\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xC6\xF4\xB6\xAF\xB5\xC4\xB3\xCC\xD0\xF2\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xA8" /* 从终端文件夹启动的程序正在运行（ */, program, "\xA3\xA9\xA3\xBB\xCB\xFC\xCD\xCB\xB3\xF6\xCA\xB1\xBF\xC9\xC4\xDC\xB0\xD1\xD7\xD4\xBC\xBA\xB5\xC4\xC9\xE8\xD6\xC3\xD0\xB4\xBB\xD8\xC8\xA5" /* ）；它退出时可能把自己的设置写回去 */});
}

// Has to suit both the policy fail and a wait that ran out: TerminalGuard::before_change gives the
// same terminal_running outcome for the two, so the words do not say whether or how long the
// command waited.
Text terminal_still_running(std::string_view program) {
  return say({"error: a program started from the terminal's folder is running (", program, "); nothing was changed (close it, or see --if-terminal-running)"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xB4\xD3\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xC6\xF4\xB6\xAF\xB5\xC4\xB3\xCC\xD0\xF2\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xA8" /* 错误：从终端文件夹启动的程序正在运行（ */, program, "\xA3\xA9\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4\xA3\xA8\xC7\xEB\xB9\xD8\xB1\xD5\xCB\xFC\xA3\xAC\xBB\xF2\xBC\xFB --if-terminal-running\xA3\xA9" /* ）；什么也没有改（请关闭它，或见 --if-terminal-running） */});
}

// Two flags make four openings. For code SH, dry_run with trim gives "would trim SH", trim alone
// "trimmed SH", dry_run alone "would restore SH" and neither "restored SH", each followed by the
// market's name.
Text moved(bool dry_run, bool trim, std::string_view code, std::string_view name) {
  // In Chinese the word for the time and the verb are separate pieces, so each flag picks its own;
  // in English they make one phrase, so the choice below is nested.
  if (speaks_chinese())
    return textops::text_join({dry_run ? "\xBD\xAB" /* 将 */ : "\xD2\xD1" /* 已 */, trim ? "\xBE\xAB\xBC\xF2 " /* 精简  */ : "\xBB\xD6\xB8\xB4 " /* 恢复  */, code, " ", name});
  return textops::text_join({dry_run ? (trim ? "would trim " : "would restore ") : (trim ? "trimmed " : "restored "), code, " ", name});
}

// Tells one purge in any of its states: planned, tried by a dry run, refused, or carried out in
// whole or in part. The order of the tests matters, as the steps after the first read the removal
// and a purge without one has to return before them.
Text purged(const hostcfg::DataPurge& purge) {
  const Text folder = native::path(textops::text_join({"DATA\\", purge.code}));
  // No removal means that the purge was planned but neither tried nor carried out, so there are no
  // counts to give. A trial does fill in a removal, with tried set, and is told further down.
  if (!purge.removal) return say({"would purge ", folder}, {"\xBD\xAB\xC7\xE5\xC0\xED " /* 将清理  */, folder});
  const platform::RemoveOutcome& removal = *purge.removal;
  // This refusal has a sentence of its own because it can name the market that shares the folder,
  // which a count of entries could not show. A refusal for another reason goes on to the counts
  // below.
  if (purge.refused == platform::file_errc::in_use_folder)
    return say({"purge of ", folder, " refused: it is also the data folder of ", purge.in_use_code, ", a market in use"},
               {"\xC3\xBB\xD3\xD0\xC7\xE5\xC0\xED " /* 没有清理  */, folder, "\xA3\xBA\xCB\xFC\xD2\xB2\xCA\xC7\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xCA\xD0\xB3\xA1 " /* ：它也是正在使用的市场  */, purge.in_use_code, " \xB5\xC4\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xBC\xD0" /*  的数据文件夹 */});
  // Nothing left means the whole folder went, or would go. After a trial nothing has been deleted,
  // so the message gives no number of removed entries and reads as for a purge that is just
  // planned.
  if (removal.left == 0) {
    if (purge.tried) return say({"would purge ", folder}, {"\xBD\xAB\xC7\xE5\xC0\xED " /* 将清理  */, folder});
    return say({"purged ", folder, ": ", count_with_separators(removal.removed), " entries removed"},
               {"\xD2\xD1\xC7\xE5\xC0\xED " /* 已清理  */, folder, "\xA3\xBA\xC9\xBE\xB3\xFD\xC1\xCB " /* ：删除了  */, count_with_separators(removal.removed), " \xCF\xEE" /*  项 */});
  }
  // From here on at least one entry was left, so first_left and first_reason describe a real one.
  // They are not looked at before the test above.
  const Text first = platform::display_path(removal.first_left);
  // One entry speaks for the rest: the count says how many stayed, and the first one's path and
  // reason give a place to start. With 3 left the text has "left 3 entries, first" and that path
  // after a real purge, and "would leave 3 entries, first" after a trial.
  return say({"purge of ", folder, purge.tried ? " would leave " : " left ", count_with_separators(removal.left), " entries, first ", first, ": ", platform::describe(removal.first_reason)},
             {"\xC7\xE5\xC0\xED " /* 清理  */, folder, purge.tried ? " \xBD\xAB\xC1\xF4\xCF\xC2 " /*  将留下  */ : " \xC1\xF4\xCF\xC2\xC1\xCB " /*  留下了  */, count_with_separators(removal.left), " \xCF\xEE\xA3\xAC\xB5\xDA\xD2\xBB\xCF\xEE\xCA\xC7 " /*  项，第一项是  */, first, "\xA3\xBA" /* ： */, reason_in_chinese(removal.first_reason)});
}

// path is the copy, not the document: the file that a later reset puts back.
Text original_kept(std::string_view path) {
  return say({"kept the market document as it was: ", path}, {"\xD2\xD1\xB1\xA3\xB4\xE6\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB5\xC4\xD4\xAD\xD1\xF9\xA3\xBA" /* 已保存市场配置文件的原样： */, path});
}

// The run goes on without a copy, so the message states the cost. It cannot be made good later:
// once the change is written, the bytes that should have been kept are no longer in the document.
Text original_not_kept(std::error_code error) {
  return say({"the market document as it was could not be kept beside it (", platform::describe(error), "); reset cannot put this state back"},
             {"\xCE\xDE\xB7\xA8\xD4\xDA\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC5\xD4\xB1\xDF\xB1\xA3\xB4\xE6\xCB\xFC\xB5\xC4\xD4\xAD\xD1\xF9\xA3\xA8" /* 无法在市场配置文件旁边保存它的原样（ */, reason_in_chinese(error), "\xA3\xA9\xA3\xBBreset \xCE\xDE\xB7\xA8\xBB\xD6\xB8\xB4\xB5\xBD\xCF\xD6\xD4\xDA\xB5\xC4\xD1\xF9\xD7\xD3" /* ）；reset 无法恢复到现在的样子 */});
}

// The start script has a copy apart from the document's, and one may be kept while the other
// fails, so each file has its own pair of messages.
Text script_original_kept(std::string_view path) {
  return say({"kept the start script as it was: ", path}, {"\xD2\xD1\xB1\xA3\xB4\xE6\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xB5\xC4\xD4\xAD\xD1\xF9\xA3\xBA" /* 已保存启动脚本的原样： */, path});
}

Text script_original_not_kept(std::error_code error) {
  // In the Chinese words reset stands straight after an escape. That works because r is no hex
  // digit; a word that begins with a to f would need a space or a split literal there.
  return say({"the start script as it was could not be kept beside it (", platform::describe(error), "); reset cannot put it back"},
             {"\xCE\xDE\xB7\xA8\xD4\xDA\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xC5\xD4\xB1\xDF\xB1\xA3\xB4\xE6\xCB\xFC\xB5\xC4\xD4\xAD\xD1\xF9\xA3\xA8" /* 无法在启动脚本旁边保存它的原样（ */, reason_in_chinese(error), "\xA3\xA9\xA3\xBBreset \xCE\xDE\xB7\xA8\xBB\xD6\xB8\xB4\xCB\xFC" /* ）；reset 无法恢复它 */});
}

// lines is in the form that lines_dropped makes: one a line, with no line end after the last. They
// are shown in quotes with commas between, so that blanks and empty lines can be seen. refused
// picks between the warning of a run that goes on and the error that points to --force.
Text script_other_lines(std::string_view lines, bool refused) {
  Text listed;
  // The test is <=, so that an empty last line is listed too. For a, a line end and b (size 3): at
  // 0 the end is 1, at 2 there is no line end and the end is 3, then at is 4 and the loop stops
  // with "a", "b". An empty text gives one empty pair of quotes.
  for (std::size_t at = 0; at <= lines.size();) {
    // find gives npos on the last line, and min turns that into the size; without it end + 1 would
    // wrap to 0 and the loop would start over for ever. Searching by bytes cannot split a
    // character, as the second byte of a two-byte one in code page 936 is 0x40 or higher, above
    // the line end's 0x0A.
    const std::size_t end = std::min(lines.find('\n', at), lines.size());
    listed += textops::text_join({listed.empty() ? "\"" : ", \"", lines.substr(at, end - at), "\""});
    at = end + 1;
  }
  const Text script = native::path(hostcfg::kStartScriptPath.substr(1));
  if (!refused)
    return say({"the start script ", script, " holds lines that are not the terminal's own, which replacing it drops: ", listed},
               {"\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE " /* 启动脚本  */, script, " \xD6\xD0\xD3\xD0\xB2\xBB\xCA\xC7\xD6\xD5\xB6\xCB\xD7\xD4\xBC\xBA\xB5\xC4\xD0\xD0\xA3\xAC\xCC\xE6\xBB\xBB\xCB\xFC\xBB\xE1\xC8\xA5\xB5\xF4\xD5\xE2\xD0\xA9\xD0\xD0\xA3\xBA" /*  中有不是终端自己的行，替换它会去掉这些行： */, listed});
  return say({"error: the start script ", script, " holds lines that are not the terminal's own, which replacing it would drop: ", listed, "; nothing was changed (--force replaces it all the same)"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE " /* 错误：启动脚本  */, script, " \xD6\xD0\xD3\xD0\xB2\xBB\xCA\xC7\xD6\xD5\xB6\xCB\xD7\xD4\xBC\xBA\xB5\xC4\xD0\xD0\xA3\xAC\xCC\xE6\xBB\xBB\xCB\xFC\xBB\xE1\xC8\xA5\xB5\xF4\xD5\xE2\xD0\xA9\xD0\xD0\xA3\xBA" /*  中有不是终端自己的行，替换它会去掉这些行： */, listed, "\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4\xA3\xA8\xBC\xD3 --force \xC8\xD4\xC8\xBB\xCC\xE6\xBB\xBB\xCB\xFC\xA3\xA9" /* ；什么也没有改（加 --force 仍然替换它） */});
}

// Neither "error:" nor "nothing was changed" stands here: the record comes after the change, and
// failing to write it does not undo what was done. Words that said otherwise could make a user run
// the change again.
Text record_not_written(std::string_view path, std::error_code error) {
  return say({"the change was not recorded in ", path, " (", platform::describe(error), ")"},
             {"\xD5\xE2\xB4\xCE\xD0\xDE\xB8\xC4\xC3\xBB\xD3\xD0\xBC\xC7\xC2\xBC\xB5\xBD " /* 这次修改没有记录到  */, path, " \xD6\xD0\xA3\xA8" /*  中（ */, reason_in_chinese(error), "\xA3\xA9" /* ） */});
}

// original is the copy the bytes come from, not the document they go to. A dry run differs in the
// verb alone, so the path must be given in both cases.
Text reset_done(bool dry_run, std::string_view original) {
  return say({dry_run ? "would put back the market document as it was: " : "put back the market document as it was: ", original},
             {dry_run ? "\xBD\xAB\xB0\xD1\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xBB\xD6\xB8\xB4\xD4\xAD\xD1\xF9\xA3\xBA" /* 将把市场配置文件恢复原样： */ : "\xD2\xD1\xB0\xD1\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xBB\xD6\xB8\xB4\xD4\xAD\xD1\xF9\xA3\xBA" /* 已把市场配置文件恢复原样： */, original});
}

// Kept apart from reset_done because the document and the start script are planned and put back
// separately, so a run may have something to tell about one and not the other.
Text script_reset_done(bool dry_run, std::string_view original) {
  return say({dry_run ? "would put back the start script as it was: " : "put back the start script as it was: ", original},
             {dry_run ? "\xBD\xAB\xB0\xD1\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xBB\xD6\xB8\xB4\xD4\xAD\xD1\xF9\xA3\xBA" /* 将把启动脚本恢复原样： */ : "\xD2\xD1\xB0\xD1\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xBB\xD6\xB8\xB4\xD4\xAD\xD1\xF9\xA3\xBA" /* 已把启动脚本恢复原样： */, original});
}

// Two causes are named because a missing copy does not show which of them it was. The words are no
// error: without a copy there is simply nothing for reset to do.
Text no_original(std::string_view original) {
  return say({"nothing to reset: there is no ", original, " (Tarnwick has not changed this folder, or the copy was removed)"},
             {"\xC3\xBB\xD3\xD0\xBF\xC9\xBB\xD6\xB8\xB4\xB5\xC4\xA3\xBA\xC3\xBB\xD3\xD0 " /* 没有可恢复的：没有  */, original, "\xA3\xA8Tarnwick \xC3\xBB\xD3\xD0\xD0\xDE\xB8\xC4\xB9\xFD\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xBB\xF2\xB8\xB1\xB1\xBE\xD2\xD1\xB1\xBB\xC9\xBE\xB3\xFD\xA3\xA9" /* （Tarnwick 没有修改过这个文件夹，或副本已被删除） */});
}

// Serves two failures. With an error set, the copy could not be read; without one, it was read but
// holds no document that could be put back. A caller that has a reason must pass it, or the user
// is sent to look at the contents instead of the access.
Text original_unusable(std::string_view original, std::error_code error) {
  // An error code tests true when its value is not 0, so a default one goes on to the second
  // message.
  if (error)
    return say({"error: the original copy ", original, " cannot be read (", platform::describe(error), "); nothing was changed"},
               {"\xB4\xED\xCE\xF3\xA3\xBA\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xD4\xAD\xBC\xFE\xB8\xB1\xB1\xBE " /* 错误：无法读取原件副本  */, original, "\xA3\xA8" /* （ */, reason_in_chinese(error), "\xA3\xA9\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* ）；什么也没有改 */});
  return say({"error: the original copy ", original, " holds no usable market document; nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xD4\xAD\xBC\xFE\xB8\xB1\xB1\xBE " /* 错误：原件副本  */, original, " \xB2\xBB\xCA\xC7\xBF\xC9\xD3\xC3\xB5\xC4\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /*  不是可用的市场配置文件；什么也没有改 */});
}

// A log that is not there is an answer, not an error: no change is on record. The caller has to
// tell this from a log that is there and cannot be read, which history_unreadable is for;
// hostcfg::is_missing makes that distinction for an error code.
Text no_history(std::string_view log) {
  return say({"no change recorded: there is no ", log}, {"\xC3\xBB\xD3\xD0\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xA3\xBA\xC3\xBB\xD3\xD0 " /* 没有修改记录：没有  */, log});
}

// Leaves out "nothing was changed", unlike most errors here, because asking for the history is no
// request for a change.
Text history_unreadable(std::string_view log, std::error_code error) {
  return say({"error: the record of changes ", log, " cannot be read (", platform::describe(error), ")"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC " /* 错误：无法读取修改记录  */, log, "\xA3\xA8" /* （ */, reason_in_chinese(error), "\xA3\xA9" /* ） */});
}

// 1 gives "1 line of the log holds no record" and 2 gives "2 lines of the log hold no record":
// noun and verb change together. Chinese keeps one form, so there the number alone varies.
Text lines_not_records(std::size_t count) {
  return say({count_with_separators(count), count == 1 ? " line of the log holds no record" : " lines of the log hold no record"},
             {"\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xD6\xD0\xD3\xD0 " /* 修改记录中有  */, count_with_separators(count), " \xD0\xD0\xB2\xBB\xCA\xC7\xBC\xC7\xC2\xBC" /*  行不是记录 */});
}

// off speaks of the component, not of the switch. The switch forbids the component, so off set to
// true means the switch is on: im_set(false, true) says that it was set on and that the component
// is not started. Mixing up the two senses would tell the user the reverse of what was done.
Text im_set(bool dry_run, bool off) {
  // The name stays Chinese in the English sentence too, as it is the terminal's own label for the
  // switch and the one a user has to look for.
  const std::string_view switch_name = "\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6" /* 禁止即时通讯 */;
  return say({dry_run ? "would set " : "set ", switch_name, off ? " on: " : " off: ", off ? "the instant-messaging component is not started" : "the instant-messaging component is started"},
             {dry_run ? "\xBD\xAB" /* 将 */ : "\xD2\xD1" /* 已 */, off ? "\xB9\xB4\xD1\xA1\xA1\xB0" /* 勾选“ */ : "\xC8\xA1\xCF\xFB\xB9\xB4\xD1\xA1\xA1\xB0" /* 取消勾选“ */, switch_name, off ? "\xA1\xB1\xA3\xBA\xB2\xBB\xC6\xF4\xB6\xAF\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xD7\xE9\xBC\xFE" /* ”：不启动即时通讯组件 */ : "\xA1\xB1\xA3\xBA\xC6\xF4\xB6\xAF\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xD7\xE9\xBC\xFE" /* ”：启动即时通讯组件 */});
}

Text nothing_to_do() { return say({"nothing to change"}, {"\xC3\xBB\xD3\xD0\xD0\xE8\xD2\xAA\xD0\xDE\xB8\xC4\xB5\xC4" /* 没有需要修改的 */}); }

// A size comes in three forms: none, exact, or a lower bound when folders could not be read, since
// what they hold is not in the sum. 512 bytes with 2 such folders gives "at least 512 bytes
// (unreadable folders: 2)".
Text listed_size(std::optional<std::uint64_t> bytes, std::uint64_t unreadable) {
  // No value is not the same as 0: a size of 0 goes on and is shown as 0 bytes, while the dash
  // says that there is no size to show.
  if (!bytes) return "-";
  const Text count = count_with_separators(*bytes);
  if (!unreadable) return say({count, " bytes"}, {count, " \xD7\xD6\xBD\xDA" /*  字节 */});
  const Text folders = count_with_separators(unreadable);
  return say({"at least ", count, " bytes (unreadable folders: ", folders, ")"},
             {"\xD6\xC1\xC9\xD9 " /* 至少  */, count, " \xD7\xD6\xBD\xDA\xA3\xA8\xD3\xD0 " /*  字节（有  */, folders, " \xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xA9" /*  个文件夹无法读取） */});
}

// Begins with a tab, as history_purge does, so that the line stands indented in the listing. It
// has to be given one dropped line at a time: in a text of several, the first alone would get the
// tab and the words.
Text history_dropped(std::string_view line) {
  return say({"\tdropped from the start script: ", line}, {"\t\xB4\xD3\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xD6\xD0\xC8\xA5\xB5\xF4\xB5\xC4\xD0\xD0\xA3\xBA" /* 	从启动脚本中去掉的行： */, line});
}

// The three counts are formatted up front for either language. With 3 files, 2 folders, 90 bytes
// and nothing left, the English line reads, after the tab and "purged" with the path, "3 files, 2
// folders, 90 bytes".
Text history_purge(std::string_view path, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes, std::uint64_t left) {
  const Text f = count_with_separators(files), d = count_with_separators(folders), b = count_with_separators(bytes);
  if (speaks_chinese())
    return textops::text_join({"\t\xC7\xE5\xC0\xED\xC1\xCB " /* 	清理了  */, path, "\xA3\xBA" /* ： */, f, " \xB8\xF6\xCE\xC4\xBC\xFE\xA3\xAC" /*  个文件， */, d, " \xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC" /*  个文件夹， */, b, " \xD7\xD6\xBD\xDA" /*  字节 */,
                               left ? textops::text_join({"\xA3\xAC\xC1\xF4\xCF\xC2 " /* ，留下  */, count_with_separators(left), " \xCF\xEE" /*  项 */}) : Text()});
  // The piece about entries left is an empty text when left is 0, so a complete purge ends at its
  // bytes; with 2 left, ", 2 entries left" follows.
  return textops::text_join({"\tpurged ", path, ": ", f, " files, ", d, " folders, ", b, " bytes",
                             left ? textops::text_join({", ", count_with_separators(left), " entries left"}) : Text()});
}

// The two arguments are empty for different reasons. An empty own means that the program's folder
// has a name code page 936 cannot write, so it is described instead of named; an empty current
// means that there is no second folder to tell of.
Text looked_in(std::string_view own, std::string_view current) {
  if (speaks_chinese()) {
    // One folder is named as it is, as in English; two say which is which.
    if (own.empty()) return textops::text_join({"\xB1\xBE\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xCB\xFC\xB5\xC4\xC3\xFB\xB3\xC6\xD6\xD0\xD3\xD0\xB4\xFA\xC2\xEB\xD2\xB3 936 \xCE\xDE\xB7\xA8\xCA\xE9\xD0\xB4\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xA9" /* 本程序所在的文件夹（它的名称中有代码页 936 无法书写的字符） */, current.empty() ? "" : " \xBA\xCD\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0 " /*  和当前文件夹  */, current});
    if (current.empty()) return Text(own);
    return textops::text_join({"\xB1\xBE\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0 " /* 本程序所在的文件夹  */, own, " \xBA\xCD\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0 " /*  和当前文件夹  */, current});
  }
  // English settles the first folder and then adds the second. /a alone gives "/a"; /a and /b give
  // "/a, the program's folder, and in /b, the current folder", where "and in" reads on from the
  // "looked in" of unusable.
  Text program = own.empty() ? Text("the program's own folder, whose name code page 936 cannot write") : Text(own);
  if (current.empty()) return program;
  return textops::text_join({program, ", the program's folder, and in ", current, ", the current folder"});
}

namespace {

std::string_view help_english_text() {
  // The leading space parts the text from the program's name, which help puts right before it. The
  // last line end lets the text on the folder begin on a line of its own.
  return
      " [OPTION...] [COMMAND [CODE...]]\n"
      "Without a command the window opens (on Windows, tarnwick.exe opens it and tarnwick-cli.exe runs the commands).\n"
      ;
}

// What follows the lines of the commands.
std::string_view help_english_tail() {
  // The statuses repeat hostcfg::Exit in words that nothing checks against the code, so a change
  // to a status or an option has to be made here and in help_chinese_tail. The descriptions start
  // 23 columns in: "  --wait SECONDS" is 16 wide and gets 7 spaces. --if-terminal-running with its
  // values is wider than that, so its description starts on the next line.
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
  // Has the same shape as help_english_text, because help joins both languages in the same way:
  // the leading space and the last line end are needed here too.
  return
      " [\xD1\xA1\xCF\xEE...] [\xC3\xFC\xC1\xEE [\xB4\xFA\xC2\xEB...]]\n" /*  [选项...] [命令 [代码...]]\n */
      "\xB2\xBB\xB8\xF8\xC3\xFC\xC1\xEE\xCA\xB1\xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA3\xA8\xD4\xDA Windows \xC9\xCF\xA3\xACtarnwick.exe \xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA3\xACtarnwick-cli.exe \xD6\xB4\xD0\xD0\xC3\xFC\xC1\xEE\xA3\xA9\xA1\xA3\n" /* 不给命令时打开窗口（在 Windows 上，tarnwick.exe 打开窗口，tarnwick-cli.exe 执行命令）。\n */
      ;
}

// What follows the lines of the commands.
std::string_view help_chinese_tail() {
  // A two-byte character is two columns wide, so counting bytes keeps the descriptions at column
  // 23: "  --wait " is 9, its Chinese argument 4 and the gap 10. Where a digit follows an escape,
  // as before 1.0 and the exit statuses, the literal is split in two; joined, \xA8 and the 1 after
  // it would be read as the single escape \xA81.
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
