// clang-format off: the literals are code page 936 bytes, each followed by its Chinese.
#include "app/messages.h"

#include "hostcfg/host_folder.h"

namespace app::messages {
namespace {

using platform::FailureKind;
using textops::Text;

// What to do about a file that could not be written, by what went wrong.
Text write_advice(std::error_code error) {
  // Each answer is a full sentence or two, because callers append it directly to a message that
  // already ends in a full stop. The kinds without advice of their own are listed instead of a
  // default, so a compiler that checks switches can point out a newly added kind.
  switch (platform::failure_kind(error)) {
    case FailureKind::in_use:
      return "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3\xA1\xA3\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xA3\xAC\xD4\xD9\xD6\xD8\xCA\xD4\xA1\xA3" /* 文件正被其他程序使用。请先退出行情终端，再重试。 */;
    case FailureKind::denied:
    case FailureKind::read_only:
      return "\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xC8\xA8\xCF\xDE\xA1\xA3\xC7\xEB\xB4\xD3\xC4\xE3\xD3\xD0\xD0\xB4\xC8\xEB\xC8\xA8\xCF\xDE\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xD4\xCB\xD0\xD0\xB1\xBE\xB9\xA4\xBE\xDF\xA3\xAC\xBB\xF2\xD2\xD4\xB9\xDC\xC0\xED\xD4\xB1\xC9\xED\xB7\xDD\xD4\xCB\xD0\xD0\xA1\xA3" /* 没有写入这个文件的权限。请从你有写入权限的文件夹运行本工具，或以管理员身份运行。 */;
    case FailureKind::disk_full:
      return "\xB4\xC5\xC5\xCC\xD2\xD1\xC2\xFA\xA1\xA3\xC7\xEB\xCF\xC8\xCC\xDA\xB3\xF6\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xA3\xAC\xD4\xD9\xD6\xD8\xCA\xD4\xA1\xA3" /* 磁盘已满。请先腾出磁盘空间，再重试。 */;
    case FailureKind::missing:
      return "\xCE\xC4\xBC\xFE\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xBB\xB4\xE6\xD4\xDA\xA1\xA3\xC7\xEB\xC8\xB7\xC8\xCF\xB1\xBE\xB9\xA4\xBE\xDF\xB7\xC5\xD4\xDA\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xA1\xA3" /* 文件所在的文件夹不存在。请确认本工具放在行情终端的安装文件夹中。 */;
    case FailureKind::not_a_file:
      return "\xD5\xE2\xB8\xF6\xCE\xBB\xD6\xC3\xC9\xCF\xB2\xBB\xCA\xC7\xD2\xBB\xB8\xF6\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /* 这个位置上不是一个普通文件。请检查行情终端的安装文件夹。 */;
    case FailureKind::no_memory:
    case FailureKind::other:
      break;
  }
  // The system's message is set between a lead-in and a tail that itself begins with the full
  // stop, so the message is expected to bring none.
  return textops::text_join({"\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 系统报告： */, error.message(), "\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xB4\xC5\xC5\xCC\xBA\xF3\xD6\xD8\xCA\xD4\xA1\xA3" /* 。请检查磁盘后重试。 */});
}

// Why an entry of a data folder stayed.
Text kept_because(std::error_code reason) {
  // The specific codes are compared before failure_kind sorts the rest into broad kinds, so that
  // an entry kept on purpose is explained by its own rule. These texts carry no closing full stop:
  // purge_left puts them in parentheses in the middle of a sentence.
  if (reason == platform::file_errc::mount_point) return "\xD5\xE2\xC0\xEF\xB9\xD2\xD4\xD8\xC1\xCB\xC1\xED\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xCF\xB5\xCD\xB3\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 这里挂载了另一个文件系统，为安全起见没有删除 */;
  if (reason == platform::file_errc::dot_name) return "\xC3\xFB\xB3\xC6\xD2\xD4\xB5\xE3\xBF\xAA\xCD\xB7\xA3\xAC\xB0\xB4\xB9\xE6\xD4\xF2\xB1\xA3\xC1\xF4" /* 名称以点开头，按规则保留 */;
  if (reason == platform::file_errc::resolves_elsewhere) return "\xCB\xFC\xCA\xB5\xBC\xCA\xD6\xB8\xCF\xF2\xB1\xF0\xB4\xA6\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 它实际指向别处，为安全起见没有删除 */;
  if (reason == platform::file_errc::moved) return "\xC7\xE5\xC0\xED\xB9\xFD\xB3\xCC\xD6\xD0\xCE\xC4\xBC\xFE\xBC\xD0\xB1\xBB\xD2\xC6\xB6\xAF\xC1\xCB" /* 清理过程中文件夹被移动了 */;
  if (reason == std::errc::not_a_directory) return "\xCB\xFC\xB2\xBB\xCA\xC7\xCE\xC4\xBC\xFE\xBC\xD0" /* 它不是文件夹 */;
  if (reason == std::errc::operation_canceled) return "\xC7\xE5\xC0\xED\xB1\xBB\xD6\xD0\xD6\xB9" /* 清理被中止 */;
  switch (platform::failure_kind(reason)) {
    case FailureKind::in_use:
      return "\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3" /* 正被其他程序使用 */;
    case FailureKind::denied:
      return "\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD\xB5\xC4\xC8\xA8\xCF\xDE" /* 没有删除的权限 */;
    // Other kinds are reported in the system's words alone; the advice on what to do comes from
    // the end of purge_left.
    default:
      return textops::text_join({"\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 系统报告： */, reason.message()});
  }
}

}  // namespace

// Returning a view is fine here because a string literal lives as long as the program. Text built
// from parts must be returned as Text instead.
std::string_view failure_caption() { return "Orvalent-\xB1\xBE\xB9\xA4\xBE\xDF\xD6\xBB\xC4\xDC\xD3\xC3\xD3\xDA\xD0\xC2\xBD\xF0\xC8\xDA\xD6\xD5\xB6\xCB" /* Orvalent-本工具只能用于新金融终端 */; }

std::string_view terminal_running_caption() { return "Tarnwick - \xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0" /* Tarnwick - 终端正在运行 */; }

Text purge_caption(std::string_view code, std::uint64_t removed, bool closing) {
  // The closing notice goes between the code and the count. With code SH, 12345 removed and
  // closing false, the caption reads "Tarnwick - 正在清理 DATA\SH：已删除 12,345 项"; with closing true,
  // "，完成后关闭窗口" stands before the colon.
  return textops::text_join({"Tarnwick - \xD5\xFD\xD4\xDA\xC7\xE5\xC0\xED DATA\\" /* Tarnwick - 正在清理 DATA\ */, code,
                             closing ? "\xA3\xAC\xCD\xEA\xB3\xC9\xBA\xF3\xB9\xD8\xB1\xD5\xB4\xB0\xBF\xDA" /* ，完成后关闭窗口 */ : "", "\xA3\xBA\xD2\xD1\xC9\xBE\xB3\xFD " /* ：已删除  */,
                             count_with_separators(removed), " \xCF\xEE" /*  项 */});
}

// The text says that the move has been undone, so it is true only once the caller has put the row
// back, for example through MarketLists::undo.
Text document_not_written(std::error_code error) {
  return textops::text_join({"\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xD2\xD1\xB3\xB7\xCF\xFA\xA1\xA3" /* 市场配置文件没有写入，刚才的移动已撤销。 */, write_advice(error)});
}

// This one promises more than document_not_written: both lists must already have been loaded again
// from the file's present content when it is shown.
Text document_changed() {
  return "\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD0\xDE\xB8\xC4\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xC1\xBD\xB8\xF6\xC1\xD0\xB1\xED\xD2\xD1\xB0\xB4\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xB1\xC7\xB0\xC4\xDA\xC8\xDD\xD6\xD8\xD0\xC2\xD4\xD8\xC8\xEB\xA1\xA3\xC8\xE7\xB9\xFB\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD6\xD5\xB6\xCB\xD4\xD9\xB2\xD9\xD7\xF7\xA1\xA3" /* 市场配置文件已被其他程序修改，刚才的移动没有写入，两个列表已按文件的当前内容重新载入。如果行情终端正在运行，请先退出终端再操作。 */;
}

// Unlike document_changed, it says nothing of reloaded lists, since there is no usable document to
// load them from; it asks for a restart of the tool instead.
Text document_gone() {
  return "\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xBB\xC9\xBE\xB3\xFD\xBB\xF2\xB2\xBB\xD4\xD9\xBF\xC9\xD3\xC3\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA1\xA3\xC7\xEB\xC8\xB7\xC8\xCF\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCA\xC7\xCD\xEA\xD5\xFB\xB5\xC4\xA3\xAC\xC8\xBB\xBA\xF3\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xB1\xBE\xB9\xA4\xBE\xDF\xA1\xA3" /* 市场配置文件已被删除或不再可用，刚才的移动没有写入。请确认行情终端的安装是完整的，然后重新启动本工具。 */;
}

// Says that the move is undone, so the row must be back in its list first. The cli function of the
// same name speaks only of nothing having changed, as no row was moved on a screen.
Text no_markets_entry() {
  return "\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD6\xD0\xC3\xBB\xD3\xD0\xB1\xBE\xB9\xA4\xBE\xDF\xBF\xC9\xD2\xD4\xD0\xDE\xB8\xC4\xB5\xC4\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xD2\xD1\xB3\xB7\xCF\xFA\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xCE\xC4\xBC\xFE cfg\\system\\simpleconfig\\Market.xml \xCA\xC7\xB7\xF1\xCD\xEA\xD5\xFB\xA1\xA3" /* 市场配置文件中没有本工具可以修改的市场列表，刚才的移动已撤销。请检查文件 cfg\system\simpleconfig\Market.xml 是否完整。 */;
}

// One text covers both the memory shortage and the 2 GB limit. The cli function unusable looks at
// the error code to tell the two apart where it can.
Text document_too_large() {
  return "\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCC\xAB\xB4\xF3\xA3\xAC\xBF\xC9\xD3\xC3\xC4\xDA\xB4\xE6\xD7\xB0\xB2\xBB\xCF\xC2\xCB\xFC\xA3\xA8\xBB\xF2\xD5\xDF\xCB\xFC\xB3\xAC\xB9\xFD 2 GB\xA3\xA9\xA3\xAC\xCB\xF9\xD2\xD4\xC3\xBB\xD3\xD0\xD4\xD8\xC8\xEB\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA1\xA3\xC7\xEB\xB9\xD8\xB1\xD5\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xBA\xF3\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xB1\xBE\xB9\xA4\xBE\xDF\xA1\xA3" /* 市场配置文件太大，可用内存装不下它（或者它超过 2 GB），所以没有载入市场列表。请关闭其他程序后重新启动本工具。 */;
}

Text document_not_recovered(std::error_code error) {
  // Putting the backup back is itself a write to disk, which is why the advice for failed writes
  // fits here too.
  return textops::text_join({"\xC9\xCF\xB4\xCE\xD0\xB4\xC8\xEB\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xB1\xB1\xBB\xD6\xD0\xB6\xCF\xA3\xAC\xC1\xF4\xCF\xC2\xB5\xC4\xB1\xB8\xB7\xDD\xCE\xB4\xC4\xDC\xBB\xD6\xB8\xB4\xA3\xAC\xCB\xF9\xD2\xD4\xC3\xBB\xD3\xD0\xD4\xD8\xC8\xEB\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA1\xA3" /* 上次写入市场配置文件时被中断，留下的备份未能恢复，所以没有载入市场列表。 */,
                             write_advice(error)});
}

// The text says that the check box is back as it was, so the caller has to reset it as well as
// report the error.
Text script_not_written(std::error_code error) {
  return textops::text_join({"\xA1\xB0\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xA1\xB1\xB5\xC4\xC9\xE8\xD6\xC3\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xD1\xA1\xD4\xF1\xBF\xF2\xD2\xD1\xBB\xD6\xB8\xB4\xD4\xAD\xD7\xB4\xA1\xA3" /* “禁止即时通讯”的设置没有写入，选择框已恢复原状。 */, write_advice(error)});
}

Text purge_left(std::string_view code, const platform::RemoveOutcome& outcome, std::string_view host_folder) {
  std::string_view shown = outcome.first_left;
  // Shortens the path to the part below the terminal's folder. With host_folder "C:\T",
  // "C:\T\DATA\SH\a" becomes "DATA\SH\a", while "C:\Tools\a" stays whole because the character
  // after the prefix is not a backslash. The size test must come before that character is read.
  // Only the view is narrowed; outcome keeps the full path.
  if (!host_folder.empty() && shown.starts_with(host_folder) && shown.size() > host_folder.size() &&
      shown[host_folder.size()] == '\\')
    shown.remove_prefix(host_folder.size() + 1);
  // The literal is split before DATA because a \x escape takes in as many hex digits as follow it,
  // and D is one: joined up, \xBA would swallow the D and the A. The same split is needed wherever
  // a letter from A to F, or a digit, comes right after such a byte.
  return textops::text_join({"\xCA\xD0\xB3\xA1\xD2\xD1\xBE\xAB\xBC\xF2\xA3\xAC\xB5\xAB\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xC3\xBB\xD3\xD0\xC8\xAB\xB2\xBF\xC9\xBE\xB3\xFD\xA3\xBA" "DATA\\" /* 市场已精简，但本地数据没有全部删除：DATA\ */, code, " \xD6\xD0\xD3\xD0 " /*  中有  */,
                             count_with_separators(outcome.left), " \xCF\xEE\xC1\xF4\xC1\xCB\xCF\xC2\xC0\xB4\xA3\xAC\xB5\xDA\xD2\xBB\xCF\xEE\xCA\xC7 " /*  项留了下来，第一项是  */, shown,
                             "\xA3\xA8" /* （ */, kept_because(outcome.first_reason),
                             "\xA3\xA9\xA1\xA3\xC7\xEB\xCD\xCB\xB3\xF6\xBF\xC9\xC4\xDC\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xD5\xE2\xD0\xA9\xCE\xC4\xBC\xFE\xB5\xC4\xB3\xCC\xD0\xF2\xA3\xA8\xC0\xFD\xC8\xE7\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xA3\xA9\xA3\xAC\xD4\xD9\xCA\xD6\xB6\xAF\xC9\xBE\xB3\xFD\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /* ）。请退出可能正在使用这些文件的程序（例如行情终端），再手动删除这个文件夹。 */});
}

Text terminal_running(std::string_view program) {
  // The program's name stands inside the parentheses, so it is passed bare, without punctuation.
  // The wording is a caution: it says that the terminal may overwrite the changes, and does not
  // report a failed move.
  return textops::text_join({"\xBC\xEC\xB2\xE2\xB5\xBD\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xA8" /* 检测到行情终端正在运行（ */, program,
                             "\xA3\xA9\xA3\xBA\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD6\xD5\xB6\xCB\xD4\xD9\xBE\xAB\xBC\xF2\xCA\xD0\xB3\xA1\xA3\xAC\xB7\xF1\xD4\xF2\xD6\xD5\xB6\xCB\xCD\xCB\xB3\xF6\xCA\xB1\xBF\xC9\xC4\xDC\xB8\xB2\xB8\xC7\xD5\xE2\xC0\xEF\xB5\xC4\xD0\xDE\xB8\xC4\xA1\xA3" /* ）：请先退出终端再精简市场，否则终端退出时可能覆盖这里的修改。 */});
}

std::string_view choose_terminal_folder() {
  return "\xD1\xA1\xD4\xF1\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC6\xE4\xD6\xD0\xD3\xD0 cfg\\system\\simpleconfig\\Market.xml\xA3\xA9" /* 选择行情终端的安装文件夹（其中有 cfg\system\simpleconfig\Market.xml） */;
}

std::string_view no_display() {
  // The Chinese comes first and ends in a line break, then the same message follows in English.
  // The English part is plain ASCII, so it stays readable on a console that does not use code page
  // 936. The break inside the first literal keeps the D of DISPLAY out of the escape before it.
  return "Tarnwick \xD0\xE8\xD2\xAA\xCD\xBC\xD0\xCE\xCF\xD4\xCA\xBE\xA3\xAC\xB5\xAB\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xBF\xC9\xD3\xC3\xB5\xC4\xCF\xD4\xCA\xBE\xA3\xA8" "DISPLAY \xBB\xF2 WAYLAND_DISPLAY \xC3\xBB\xD3\xD0\xC9\xE8\xD6\xC3\xA3\xAC\xBB\xF2\xC1\xAC\xB2\xBB\xC9\xCF\xA3\xA9\xA1\xA3\xC7\xEB\xD4\xDA\xD7\xC0\xC3\xE6\xBB\xE1\xBB\xB0\xD6\xD0\xC6\xF4\xB6\xAF\xCB\xFC\xA1\xA3\n" /* Tarnwick 需要图形显示，但没有找到可用的显示（DISPLAY 或 WAYLAND_DISPLAY 没有设置，或连不上）。请在桌面会话中启动它。\n */
         "Tarnwick needs a graphical display and found none it could reach (DISPLAY or WAYLAND_DISPLAY is unset, "
         "or names no running display). Start it from a desktop session.";
}

std::string_view window_not_created() {
  return "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8 Tarnwick \xB5\xC4\xB4\xB0\xBF\xDA\xA1\xA3\xC7\xEB\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xB5\xE7\xC4\xD4\xBA\xF3\xD4\xD9\xCA\xD4\xA1\xA3\n" /* 无法创建 Tarnwick 的窗口。请重新启动电脑后再试。\n */
         "The Tarnwick window could not be created. Restart the computer and try again.";
}

namespace cli {

Text help() {
  // The English lines are adjacent literals that merge into one piece; the only comma stands
  // before the Chinese line. That line says the commands are listed above, so it has to stay last.
  // The exit statuses and defaults given here are a promise to scripts and must change together
  // with the code that carries them out.
  return textops::text_join({
      "Usage: tarnwick [--folder DIR] [COMMAND ...]\n"
      "Without a command the window opens; DIR is the terminal's folder (default: the folder holding the program).\n"
      "Commands:\n"
      "  list [--json]               every market: code, in use or trimmed, name, size of DATA\\<code>\n"
      "  trim CODE... [--purge]      trims each code that is in use; --purge also deletes DATA\\<code>\n"
      "  restore CODE...             restores each code that is trimmed\n"
      "  ensure CODE... [--purge]    afterwards exactly these codes are in use\n"
      "  im on|off                   on: the instant-messaging component is not started (as the check box)\n"
      "Any command takes --dry-run (says what it would change, changes nothing) and --json.\n"
      "Exit status: 0 done or nothing to do, 1 done in part, 2 usage error, 3 the market document is unusable,\n"
      "4 a write failed (nothing changed).\n",
      "\xD3\xC3\xB7\xA8\xA3\xBAtarnwick [--folder \xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0] [\xC3\xFC\xC1\xEE ...]\xA3\xBB\xB2\xBB\xB4\xF8\xC3\xFC\xC1\xEE\xCA\xB1\xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA1\xA3\xC3\xFC\xC1\xEE\xBC\xFB\xC9\xCF\xA1\xA3" /* 用法：tarnwick [--folder 终端文件夹] [命令 ...]；不带命令时打开窗口。命令见上。 */});
}

// `what` lands in the middle of a sentence, so it should be a short phrase without a full stop.
Text usage_error(std::string_view what) {
  return textops::text_join({"error: ", what, " (see tarnwick --help)"});
}

// `codes` is one ready-made string, so several codes must be joined by the caller. The text
// promises that nothing was changed, which requires the codes to be checked before the first
// change is made.
Text unknown_codes(std::string_view codes) {
  return textops::text_join({"error: the market document has no market ", codes, "; nothing was changed"});
}

Text no_such_folder(std::string_view folder, std::error_code error) {
  return textops::text_join({"error: no terminal folder at ", folder, ": ", error.message()});
}

Text unusable(const hostcfg::Unusable& why) {
  using Cause = hostcfg::Unusable::Cause;
  std::string reason;
  // There is no default, so a cause added to the enum without a case here would leave the reason
  // empty and the message would end after its colon.
  switch (why.cause) {
    case Cause::absent:
      reason = "there is no cfg\\system\\simpleconfig\\Market.xml in the folder";
      break;
    case Cause::reads_empty:
      // One cause covers two situations, told apart by the error: a set code means that reading
      // failed, and a zero code means that the read went well but gave no bytes.
      reason = why.error ? "it cannot be read: " + why.error.message() : std::string("it is empty");
      break;
    case Cause::too_few_sections:
      reason = "it holds fewer than two sections";
      break;
    case Cause::interrupted_write:
      reason = "an interrupted write left a copy that could not be put back: " + why.error.message();
      break;
    case Cause::too_large:
      // Two error codes are equal only if value and category both match, so this catches the
      // generic out-of-memory code alone. Anything else gets the second text, which therefore
      // names memory along with the size limit.
      reason = why.error == std::make_error_code(std::errc::not_enough_memory)
                   ? "it is too large for the memory available"
                   : "it is too large (over 2 GiB, or more than the memory available)";
      break;
  }
  return textops::text_join({"error: the market document cannot be used: ", reason});
}

Text no_markets_entry() {
  return "error: the market document has no markets list this program can edit; nothing was changed";
}

Text not_written(std::error_code error) {
  // Gives the system's message without the advice that the window's document_not_written adds, and
  // speaks of nothing changed instead of a move undone.
  return textops::text_join({"error: the market document was not written (", error.message(), "); nothing was changed"});
}

Text changed_meanwhile() {
  // No error code is involved: the write was held back because the document differed, so running
  // the command again on the new content is a sensible next step.
  return "error: another program changed the market document meanwhile; nothing was changed, run the command again";
}

Text script_not_written(std::error_code error) {
  return textops::text_join({"error: the start script was not written (", error.message(), "); nothing was changed"});
}

Text terminal_running(std::string_view program) {
  // Worded as a warning because a running program does not make the command fail; it only puts the
  // result at risk once that program exits.
  return textops::text_join({"warning: a program started from the terminal's folder is running (", program,
                             "); it may write its own settings back when it exits"});
}

Text moved(bool dry_run, bool trim, std::string_view code, std::string_view name) {
  // The two flags pick one of four verbs, each bringing its own trailing space: dry_run with trim
  // false gives "would restore ", and dry_run false with trim gives "trimmed ".
  return textops::text_join({dry_run ? (trim ? "would trim " : "would restore ") : (trim ? "trimmed " : "restored "),
                             code, " ", name});
}

Text purged(bool dry_run, std::string_view code, const platform::RemoveOutcome* outcome) {
  // A dry run returns before `outcome` is looked at, so it may be null then. For a real purge it
  // must point to the result.
  if (dry_run) return textops::text_join({"would purge DATA\\", code});
  if (outcome->left == 0)
    return textops::text_join({"purged DATA\\", code, ": ", count_with_separators(outcome->removed), " entries removed"});
  // Reports the first path in full and the system's own message, where purge_left shortens the
  // path and translates the reason. Entries that were removed are not mentioned once something is
  // left.
  return textops::text_join({"purge of DATA\\", code, " left ", count_with_separators(outcome->left),
                             " entries, first ", outcome->first_left, ": ", outcome->first_reason.message()});
}

Text im_set(bool dry_run, bool off) {
  // The setting is a ban, so its sense is reversed: `off` true means that messaging is off and the
  // ban is therefore shown as "on". Swapping the two words would contradict the explanation that
  // follows them.
  return textops::text_join({dry_run ? "would set " : "set ", "\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6" /* 禁止即时通讯 */, off ? " on: " : " off: ",
                             off ? "the instant-messaging component is not started"
                                 : "the instant-messaging component is started"});
}

Text nothing_to_do() { return "nothing to change"; }

Text use_the_console_program() {
  return textops::text_join({"\xC3\xFC\xC1\xEE\xD0\xD0\xC7\xEB\xD3\xC3\xCD\xAC\xD2\xBB\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xB5\xC4 tarnwick-cli.exe\xA3\xAC\xC0\xFD\xC8\xE7\xA3\xBAtarnwick-cli.exe --help\n" /* 命令行请用同一文件夹中的 tarnwick-cli.exe，例如：tarnwick-cli.exe --help\n */,
                             "For the command line, run tarnwick-cli.exe from the same folder, e.g. tarnwick-cli.exe --help"});
}

}  // namespace cli

Text count_with_separators(std::uint64_t n) {
  Text digits = std::to_string(n);
  // Commas go in from the right, so the positions still to come on the left do not shift. 1234567
  // has 7 digits: at 4 it becomes 1234,567, at 1 it becomes 1,234,567, and the next position, -2,
  // ends the loop. For 123 the start is 0, so no comma is put in front. The index must be signed,
  // since a one-digit number starts at -2.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace app::messages
