// The literals are code page 936 bytes, each followed by its Chinese, and
// each keeps its line whatever its length.
// clang-format off
#include "messages/messages.h"

#include <iterator>

#include "hostcfg/host_folder.h"
#include "messages/native.h"
#include "textops/codepage.h"

namespace messages {
namespace {

using platform::FailureKind;
using textops::Text;

// What to do about a file that could not be written, by what went wrong.
Text write_advice(std::error_code error) {
  // The cases name the failure kinds one by one and there is no default, so a compiler that checks
  // switches over enumerations can point out a kind added later. Each case returns whole sentences
  // ending in a full stop, because callers such as document_not_written put the advice straight
  // after a finished sentence of their own.
  switch (platform::failure_kind(error)) {
    case FailureKind::in_use:
      return "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3\xA1\xA3\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xA3\xAC\xD4\xD9\xD6\xD8\xCA\xD4\xA1\xA3" /* 文件正被其他程序使用。请先退出行情终端，再重试。 */;
    case FailureKind::denied:
      return Text(native::denied_write());
    case FailureKind::read_only:
      return Text(native::read_only());
    case FailureKind::disk_full:
      return "\xB4\xC5\xC5\xCC\xD2\xD1\xC2\xFA\xA1\xA3\xC7\xEB\xCF\xC8\xCC\xDA\xB3\xF6\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xA3\xAC\xD4\xD9\xD6\xD8\xCA\xD4\xA1\xA3" /* 磁盘已满。请先腾出磁盘空间，再重试。 */;
    case FailureKind::missing:
      return Text(native::folder_missing());
    case FailureKind::not_a_file:
      return "\xD5\xE2\xB8\xF6\xCE\xBB\xD6\xC3\xC9\xCF\xB2\xBB\xCA\xC7\xD2\xBB\xB8\xF6\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /* 这个位置上不是一个普通文件。请检查行情终端的安装文件夹。 */;
    // These two kinds have no advice of their own and leave the switch for the general sentence
    // below it.
    case FailureKind::no_memory:
    case FailureKind::other:
      break;
  }
  // The system's own description stands between a lead-in and the closing advice, and the full
  // stop after it belongs to the piece that follows. A description X gives "系统报告：X。请检查磁盘后重试。".
  return textops::text_join({"\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 系统报告： */, platform::describe(error), "\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xB4\xC5\xC5\xCC\xBA\xF3\xD6\xD8\xCA\xD4\xA1\xA3" /* 。请检查磁盘后重试。 */});
}

// What to do about a file that could not be read, by what went wrong.
Text read_advice(std::error_code error) {
  // This exact code is tested before the broader kinds, so a file that kept changing while it was
  // read gets its own explanation whatever kind failure_kind would put it in.
  if (error == platform::file_errc::unsteady)
    return "\xCE\xC4\xBC\xFE\xD4\xDA\xB6\xC1\xC8\xA1\xCA\xB1\xB2\xBB\xB6\xCF\xB1\xE4\xBB\xAF\xA3\xAC\xBF\xC9\xC4\xDC\xD5\xFD\xB1\xBB\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xD0\xB4\xC8\xEB\xA1\xA3\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xA3\xAC\xD4\xD9\xB0\xB4 F5 \xD6\xD8\xD0\xC2\xD4\xD8\xC8\xEB\xA1\xA3" /* 文件在读取时不断变化，可能正被行情终端写入。请先退出行情终端，再按 F5 重新载入。 */;
  // The advice here ends in loading again with F5 where write_advice asks for a retry, as the user
  // has lost no change. A disk that is full, a file that is missing and a lack of memory have no
  // words here and go to the default.
  switch (platform::failure_kind(error)) {
    case FailureKind::in_use:
      return "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3\xA1\xA3\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xA3\xAC\xD4\xD9\xB0\xB4 F5 \xD6\xD8\xD0\xC2\xD4\xD8\xC8\xEB\xA1\xA3" /* 文件正被其他程序使用。请先退出行情终端，再按 F5 重新载入。 */;
    // For a reader the two kinds come to the same thing, so they share one text, while
    // write_advice tells them apart.
    case FailureKind::denied:
    case FailureKind::read_only:
      return Text(native::denied_read());
    case FailureKind::not_a_file:
      return "\xD5\xE2\xB8\xF6\xCE\xBB\xD6\xC3\xC9\xCF\xB2\xBB\xCA\xC7\xD2\xBB\xB8\xF6\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /* 这个位置上不是一个普通文件。请检查行情终端的安装文件夹。 */;
    default:
      // The description is closed with a full stop, since script_not_read adds one more sentence
      // directly after this advice.
      return textops::text_join({"\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 系统报告： */, platform::describe(error), "\xA1\xA3" /* 。 */});
  }
}

// Why an entry of a data folder stayed.
Text kept_because(std::error_code reason) {
  // The answers of this function are fragments without a full stop, because purge_left sets them
  // in brackets in the middle of its sentence. The exact codes come before the switch:
  // failure_kind sorts errors into broad kinds, and the particular reason would be lost if it were
  // asked first.
  if (reason == platform::file_errc::mount_point) return "\xD5\xE2\xC0\xEF\xB9\xD2\xD4\xD8\xC1\xCB\xC1\xED\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xCF\xB5\xCD\xB3\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 这里挂载了另一个文件系统，为安全起见没有删除 */;
  if (reason == platform::file_errc::dot_name) return "\xC3\xFB\xB3\xC6\xD2\xD4\xB5\xE3\xBF\xAA\xCD\xB7\xA3\xAC\xB0\xB4\xB9\xE6\xD4\xF2\xB1\xA3\xC1\xF4" /* 名称以点开头，按规则保留 */;
  if (reason == platform::file_errc::resolves_elsewhere) return "\xCB\xFC\xCA\xB5\xBC\xCA\xD6\xB8\xCF\xF2\xB1\xF0\xB4\xA6\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 它实际指向别处，为安全起见没有删除 */;
  // The same code in DataPurge::refused makes cli::purged report a whole purge as refused; here it
  // explains one entry that was left where it was.
  if (reason == platform::file_errc::in_use_folder) return "\xCB\xFC\xD2\xB2\xCA\xC7\xD2\xBB\xB8\xF6\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xCA\xD0\xB3\xA1\xB5\xC4\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xCE\xAA\xB0\xB2\xC8\xAB\xC6\xF0\xBC\xFB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD" /* 它也是一个正在使用的市场的数据文件夹，为安全起见没有删除 */;
  if (reason == platform::file_errc::moved) return "\xC7\xE5\xC0\xED\xB9\xFD\xB3\xCC\xD6\xD0\xCE\xC4\xBC\xFE\xBC\xD0\xB1\xBB\xD2\xC6\xB6\xAF\xC1\xCB" /* 清理过程中文件夹被移动了 */;
  // Two error_code values are equal only when both category and number agree. This test and the
  // next therefore match codes made with make_error_code, in the generic category; the same
  // condition reported in another category goes on to the switch.
  if (reason == std::make_error_code(std::errc::not_a_directory)) return "\xCB\xFC\xB2\xBB\xCA\xC7\xCE\xC4\xBC\xFE\xBC\xD0" /* 它不是文件夹 */;
  if (reason == std::make_error_code(std::errc::operation_canceled)) return "\xC7\xE5\xC0\xED\xB1\xBB\xD6\xD0\xD6\xB9" /* 清理被中止 */;
  // Kinds without a case, such as a missing file or a full disk, are told in the system's words,
  // again without a full stop.
  switch (platform::failure_kind(reason)) {
    case FailureKind::in_use:
      return "\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3" /* 正被其他程序使用 */;
    case FailureKind::denied:
      return "\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD\xB5\xC4\xC8\xA8\xCF\xDE" /* 没有删除的权限 */;
    case FailureKind::read_only:
      return "\xCB\xFC\xBB\xF2\xCB\xFC\xCB\xF9\xD4\xDA\xB5\xC4\xB4\xC5\xC5\xCC\xCA\xC7\xD6\xBB\xB6\xC1\xB5\xC4" /* 它或它所在的磁盘是只读的 */;
    default:
      return textops::text_join({"\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 系统报告： */, platform::describe(reason)});
  }
}

}  // namespace

// The view is of a string literal, which lasts as long as the program, so the caller may keep it.
// Texts with a part that varies are built and returned as a Text instead.
std::string_view failure_caption() { return "Orvalent-\xB1\xBE\xB9\xA4\xBE\xDF\xD6\xBB\xC4\xDC\xD3\xC3\xD3\xDA\xD0\xC2\xBD\xF0\xC8\xDA\xD6\xD5\xB6\xCB" /* Orvalent-本工具只能用于新金融终端 */; }

std::string_view terminal_running_caption() { return "Tarnwick - \xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0" /* Tarnwick - 终端正在运行 */; }

// Builds the progress caption from fixed pieces, leaving out those that do not apply by joining an
// empty string in their place. With 1234 removed of 5678 it ends in "已删除 1,234 / 5,678 项"; without
// a usable total it ends in "已删除 1,234 项". When `closing` is set, the words that the window closes
// afterwards come before the count.
Text purge_caption(std::string_view code, std::uint64_t removed, std::optional<std::uint64_t> total, bool closing) {
  // The total is shown while it still makes sense. Once more entries are removed than were
  // counted, say 1,001 against 1,000, it is dropped, so that the caption does not read "1,001 /
  // 1,000". The test of `total` must stay first, as it guards the dereference.
  const bool counted = total && removed <= *total;
  // The Texts made inside the braces are temporaries that live until the end of the whole
  // expression, so views of them hold while text_join runs. Storing the list in a variable first
  // would leave it with views of destroyed Texts.
  return textops::text_join({"Tarnwick - \xD5\xFD\xD4\xDA\xC7\xE5\xC0\xED " /* Tarnwick - 正在清理  */, native::path(textops::text_join({"DATA\\", code})),
                             closing ? "\xA3\xAC\xCD\xEA\xB3\xC9\xBA\xF3\xB9\xD8\xB1\xD5\xB4\xB0\xBF\xDA" /* ，完成后关闭窗口 */ : "", "\xA3\xBA\xD2\xD1\xC9\xBE\xB3\xFD " /* ：已删除  */,
                             count_with_separators(removed), counted ? " / " : "",
                             counted ? count_with_separators(*total) : "", " \xCF\xEE" /*  项 */});
}

// What is left decides the wording: with no entry left the folder counts as purged, otherwise the
// caption says a part of it was. Freeing 1536 bytes with nothing left ends in "，释放 1.5 KB".
Text purged_caption(std::string_view code, const platform::RemoveOutcome& removal) {
  return textops::text_join({"Tarnwick - \xD2\xD1\xC7\xE5\xC0\xED " /* Tarnwick - 已清理  */, native::path(textops::text_join({"DATA\\", code})),
                             removal.left == 0 ? "" : " \xB5\xC4\xD2\xBB\xB2\xBF\xB7\xD6" /*  的一部分 */, "\xA3\xAC\xCA\xCD\xB7\xC5 " /* ，释放  */, size_for_people(removal.bytes)});
}

// The text tells the user that the move has been undone, so the caller has to roll it back
// whenever it shows this. The advice follows without a separator because the first sentence brings
// its own full stop.
Text document_not_written(std::error_code error) {
  return textops::text_join({"\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xD2\xD1\xB3\xB7\xCF\xFA\xA1\xA3" /* 市场配置文件没有写入，刚才的移动已撤销。 */, write_advice(error)});
}

// The words promise two things the caller must have seen to: the move was not written, and both
// lists were loaded again from the file as it now is.
Text document_changed() {
  return "\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xD0\xDE\xB8\xC4\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xC1\xBD\xB8\xF6\xC1\xD0\xB1\xED\xD2\xD1\xB0\xB4\xCE\xC4\xBC\xFE\xB5\xC4\xB5\xB1\xC7\xB0\xC4\xDA\xC8\xDD\xD6\xD8\xD0\xC2\xD4\xD8\xC8\xEB\xA1\xA3\xC8\xE7\xB9\xFB\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xAC\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD6\xD5\xB6\xCB\xD4\xD9\xB2\xD9\xD7\xF7\xA1\xA3" /* 市场配置文件已被其他程序修改，刚才的移动没有写入，两个列表已按文件的当前内容重新载入。如果行情终端正在运行，请先退出终端再操作。 */;
}

// In contrast to document_changed there is no file to load the lists from, so the text speaks of
// no reload and asks the user to check the installation and start the program again.
Text document_gone() {
  return "\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xBB\xC9\xBE\xB3\xFD\xBB\xF2\xB2\xBB\xD4\xD9\xBF\xC9\xD3\xC3\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA1\xA3\xC7\xEB\xC8\xB7\xC8\xCF\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCA\xC7\xCD\xEA\xD5\xFB\xB5\xC4\xA3\xAC\xC8\xBB\xBA\xF3\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xB1\xBE\xB9\xA4\xBE\xDF\xA1\xA3" /* 市场配置文件已被删除或不再可用，刚才的移动没有写入。请确认行情终端的安装是完整的，然后重新启动本工具。 */;
}

// Used when a move finds no list to edit, and it tells the user that the move is undone. For a
// folder that has this trouble when it is opened, folder_without_markets_entry has the words.
Text no_markets_entry() {
  return textops::text_join({"\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD6\xD0\xC3\xBB\xD3\xD0\xB1\xBE\xB9\xA4\xBE\xDF\xBF\xC9\xD2\xD4\xD0\xDE\xB8\xC4\xB5\xC4\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xD2\xD1\xB3\xB7\xCF\xFA\xA1\xA3\xC7\xEB\xBC\xEC\xB2\xE9\xCE\xC4\xBC\xFE " /* 市场配置文件中没有本工具可以修改的市场列表，刚才的移动已撤销。请检查文件  */,
                             native::path(hostcfg::kMarketDocumentPath.substr(1)), " \xCA\xC7\xB7\xF1\xCD\xEA\xD5\xFB\xA1\xA3" /*  是否完整。 */});
}

// No error code is passed in, so the text names both possible causes, too little memory and a file
// over 2 GB. cli::unusable has the code and can tell them apart.
Text document_too_large() {
  return "\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCC\xAB\xB4\xF3\xA3\xAC\xBF\xC9\xD3\xC3\xC4\xDA\xB4\xE6\xD7\xB0\xB2\xBB\xCF\xC2\xCB\xFC\xA3\xA8\xBB\xF2\xD5\xDF\xCB\xFC\xB3\xAC\xB9\xFD 2 GB\xA3\xA9\xA3\xAC\xCB\xF9\xD2\xD4\xC3\xBB\xD3\xD0\xD4\xD8\xC8\xEB\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA1\xA3\xC7\xEB\xB9\xD8\xB1\xD5\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xBA\xF3\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xB1\xBE\xB9\xA4\xBE\xDF\xA1\xA3" /* 市场配置文件太大，可用内存装不下它（或者它超过 2 GB），所以没有载入市场列表。请关闭其他程序后重新启动本工具。 */;
}

// `error` is what stopped the copy from being put back. Putting it back is a write, which is why
// the advice is write_advice's and not read_advice's.
Text document_not_recovered(std::error_code error) {
  return textops::text_join({"\xC9\xCF\xB4\xCE\xD0\xB4\xC8\xEB\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xB1\xB1\xBB\xD6\xD0\xB6\xCF\xA3\xAC\xC1\xF4\xCF\xC2\xB5\xC4\xB1\xB8\xB7\xDD\xCE\xB4\xC4\xDC\xBB\xD6\xB8\xB4\xA3\xAC\xCB\xF9\xD2\xD4\xC3\xBB\xD3\xD0\xD4\xD8\xC8\xEB\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA1\xA3" /* 上次写入市场配置文件时被中断，留下的备份未能恢复，所以没有载入市场列表。 */,
                             write_advice(error)});
}

// The text says the check box is back in its former state, so the caller has to set it back as
// well as report the failure.
Text script_not_written(std::error_code error) {
  return textops::text_join({"\xA1\xB0\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xA1\xB1\xB5\xC4\xC9\xE8\xD6\xC3\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xD1\xA1\xD4\xF1\xBF\xF2\xD2\xD1\xBB\xD6\xB8\xB4\xD4\xAD\xD7\xB4\xA1\xA3" /* “禁止即时通讯”的设置没有写入，选择框已恢复原状。 */, write_advice(error)});
}

// The message runs in four parts: which script could not be read, that the check box is therefore
// shown as undetermined, what to do about the error, and what a click would do. The advice stands
// between two finished sentences and nothing is put around it, so it has to end in a full stop
// itself.
Text script_not_read(std::error_code error) {
  return textops::text_join({"\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE " /* 无法读取启动脚本  */, native::path(hostcfg::kStartScriptPath.substr(1)),
                             "\xA3\xAC\xB2\xBB\xD6\xAA\xB5\xC0\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xD7\xE9\xBC\xFE\xCA\xC7\xB7\xF1\xBB\xE1\xC6\xF4\xB6\xAF\xA3\xAC\xCB\xF9\xD2\xD4\xA1\xB0\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xA1\xB1\xCF\xD4\xCA\xBE\xCE\xAA\xB2\xBB\xC8\xB7\xB6\xA8\xA1\xA3" /* ，不知道即时通讯组件是否会启动，所以“禁止即时通讯”显示为不确定。 */,
                             read_advice(error),
                             "\xB5\xE3\xBB\xF7\xD5\xE2\xB8\xF6\xD1\xA1\xD4\xF1\xBF\xF2\xA3\xAC\xBE\xCD\xBB\xE1\xB0\xB4\xCB\xFC\xCF\xD4\xCA\xBE\xB5\xC4\xD7\xB4\xCC\xAC\xD6\xD8\xD0\xB4\xC6\xF4\xB6\xAF\xBD\xC5\xB1\xBE\xA1\xA3" /* 点击这个选择框，就会按它显示的状态重写启动脚本。 */});
}

// The document has been changed by now and stays changed; what failed is keeping the earlier
// state, so the text warns that there is no way back. `path` goes in as it is given, without
// native::path, so it must arrive ready to be shown.
Text original_not_kept(std::string_view path, std::error_code error) {
  return textops::text_join({"\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD2\xD1\xBE\xAD\xB8\xC4\xBA\xC3\xA3\xAC\xB5\xAB\xC3\xBB\xC4\xDC\xB0\xD1\xD0\xDE\xB8\xC4\xC7\xB0\xB5\xC4\xD1\xF9\xD7\xD3\xC1\xED\xB4\xE6\xCE\xAA " /* 市场配置文件已经改好，但没能把修改前的样子另存为  */, path,
                             "\xA3\xAC\xD2\xD4\xBA\xF3\xCE\xDE\xB7\xA8\xBB\xD6\xB8\xB4\xB5\xBD\xD0\xDE\xB8\xC4\xC7\xB0\xB5\xC4\xD1\xF9\xD7\xD3\xA1\xA3" /* ，以后无法恢复到修改前的样子。 */, write_advice(error)});
}

// As in original_not_kept, the change itself is saved and stands; the failure concerns the log
// alone. `path` is again shown as given.
Text record_not_written(std::string_view path, std::error_code error) {
  return textops::text_join({"\xB8\xC4\xB6\xAF\xD2\xD1\xBE\xAD\xB1\xA3\xB4\xE6\xA3\xAC\xB5\xAB\xC3\xBB\xC4\xDC\xBC\xC7\xC8\xEB\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC " /* 改动已经保存，但没能记入修改记录  */, path, "\xA1\xA3" /* 。 */, write_advice(error)});
}

Text move_no_memory() {
  return "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xAC\xB8\xD5\xB2\xC5\xB5\xC4\xD2\xC6\xB6\xAF\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xA3\xAC\xD2\xD1\xB3\xB7\xCF\xFA\xA1\xA3\xC7\xEB\xB9\xD8\xB1\xD5\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xBA\xF3\xD4\xD9\xCA\xD4\xA1\xA3" /* 内存不足，刚才的移动没有写入，已撤销。请关闭其他程序后再试。 */;
}

// Two codes can lead to one folder, for instance "SH" and "sh" where the file system ignores
// letter case, or when one of the two is a link. The market is trimmed by then but the folder is
// left alone. The closing advice is the opposite of purge_left's: the user is asked not to delete
// the folder by hand, since a market in use would lose its data.
Text purge_refused_in_use(std::string_view code, std::string_view in_use_code) {
  return textops::text_join({"\xCA\xD0\xB3\xA1\xD2\xD1\xBE\xAB\xBC\xF2\xA3\xAC\xB5\xAB\xC3\xBB\xD3\xD0\xC9\xBE\xB3\xFD\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD " /* 市场已精简，但没有删除本地数据  */, native::path(textops::text_join({"DATA\\", code})),
                             "\xA3\xBA\xCB\xFC\xBA\xCD\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xCA\xD0\xB3\xA1 " /* ：它和正在使用的市场  */, in_use_code,
                             " \xB5\xC4\xCA\xFD\xBE\xDD\xCE\xC4\xBC\xFE\xBC\xD0\xCA\xC7\xCD\xAC\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xCE\xC4\xBC\xFE\xCF\xB5\xCD\xB3\xB2\xBB\xC7\xF8\xB7\xD6\xC3\xFB\xB3\xC6\xB5\xC4\xB4\xF3\xD0\xA1\xD0\xB4\xA3\xAC\xBB\xF2\xD5\xDF\xC6\xE4\xD6\xD0\xD2\xBB\xB8\xF6\xCA\xC7\xC1\xB4\xBD\xD3\xA3\xA9\xA1\xA3\xCE\xAA\xC1\xCB\xB2\xBB\xC9\xBE\xB3\xFD\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xCA\xFD\xBE\xDD\xA3\xAC\xC7\xEB\xB2\xBB\xD2\xAA\xCA\xD6\xB6\xAF\xC9\xBE\xB3\xFD\xCB\xFC\xA1\xA3" /*  的数据文件夹是同一个文件夹（文件系统不区分名称的大小写，或者其中一个是链接）。为了不删除正在使用的数据，请不要手动删除它。 */});
}

// Meant for a purge that left something: the sentence gives outcome.left, the first entry left and
// its reason, so these must be set. With 12 entries and 1536 bytes removed and 3 left, the middle
// reads "中已删除 12 项、释放 1.5 KB，有 3 项留了下来".
Text purge_left(std::string_view code, const platform::RemoveOutcome& outcome, std::string_view host_folder) {
  // Shown from the host folder when it lies inside it, else whole.
  const std::string_view first = outcome.first_left;
  // Beginning with the host folder is not enough: for "C:\T" the path "C:\Tools\x" begins with it
  // too, and only the backslash test on the character after the prefix turns it down. The size
  // test comes before that one so the index stays in range. The comparison goes byte by byte, so a
  // folder spelled in another letter case, or given with a backslash at its end, leads to the
  // whole path being shown.
  const bool inside = !host_folder.empty() && first.starts_with(host_folder) && first.size() > host_folder.size() &&
                      first[host_folder.size()] == '\\';
  // The added 1 skips the backslash after the host folder: for "C:\T" and "C:\T\DATA\SH\a" the
  // prefix has 4 characters, and the part from position 5, "DATA\SH\a", is shown.
  const Text shown = inside ? native::path(first.substr(host_folder.size() + 1)) : platform::display_path(first);
  // When nothing was removed the clause is empty, so the sentence does not speak of zero entries
  // and reads on as "中有 3 项". Otherwise the clause ends in a comma to lead into the count of what
  // is left.
  const Text removed = outcome.removed == 0
                           ? Text()
                           : textops::text_join({"\xD2\xD1\xC9\xBE\xB3\xFD " /* 已删除  */, count_with_separators(outcome.removed), " \xCF\xEE\xA1\xA2\xCA\xCD\xB7\xC5 " /*  项、释放  */,
                                                 size_for_people(outcome.bytes), "\xA3\xAC" /* ， */});
  // The reason comes from kept_because as a fragment, and the piece after it closes the bracket
  // and the sentence. Here the user may delete the rest by hand, once the programs that could hold
  // the files are closed.
  return textops::text_join({"\xCA\xD0\xB3\xA1\xD2\xD1\xBE\xAB\xBC\xF2\xA3\xAC\xB5\xAB\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xC3\xBB\xD3\xD0\xC8\xAB\xB2\xBF\xC9\xBE\xB3\xFD\xA3\xBA" /* 市场已精简，但本地数据没有全部删除： */, native::path(textops::text_join({"DATA\\", code})),
                             " \xD6\xD0" /*  中 */, removed, "\xD3\xD0 " /* 有  */, count_with_separators(outcome.left),
                             " \xCF\xEE\xC1\xF4\xC1\xCB\xCF\xC2\xC0\xB4\xA3\xAC\xB5\xDA\xD2\xBB\xCF\xEE\xCA\xC7 " /*  项留了下来，第一项是  */, shown, "\xA3\xA8" /* （ */, kept_because(outcome.first_reason),
                             "\xA3\xA9\xA1\xA3\xC7\xEB\xCD\xCB\xB3\xF6\xBF\xC9\xC4\xDC\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xD5\xE2\xD0\xA9\xCE\xC4\xBC\xFE\xB5\xC4\xB3\xCC\xD0\xF2\xA3\xA8\xC0\xFD\xC8\xE7\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xA3\xA9\xA3\xAC\xD4\xD9\xCA\xD6\xB6\xAF\xC9\xBE\xB3\xFD\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /* ）。请退出可能正在使用这些文件的程序（例如行情终端），再手动删除这个文件夹。 */});
}

// `program` is placed in brackets as given. The text asks the user to close the terminal first,
// because it may write its own settings over the change when it exits.
Text terminal_running(std::string_view program) {
  return textops::text_join({"\xBC\xEC\xB2\xE2\xB5\xBD\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xA8" /* 检测到行情终端正在运行（ */, program,
                             "\xA3\xA9\xA3\xBA\xC7\xEB\xCF\xC8\xCD\xCB\xB3\xF6\xD6\xD5\xB6\xCB\xD4\xD9\xBE\xAB\xBC\xF2\xCA\xD0\xB3\xA1\xA3\xAC\xB7\xF1\xD4\xF2\xD6\xD5\xB6\xCB\xCD\xCB\xB3\xF6\xCA\xB1\xBF\xC9\xC4\xDC\xB8\xB2\xB8\xC7\xD5\xE2\xC0\xEF\xB5\xC4\xD0\xDE\xB8\xC4\xA1\xA3" /* ）：请先退出终端再精简市场，否则终端退出时可能覆盖这里的修改。 */});
}

namespace {

// Shared by the messages about a folder from here on; no_markets_entry stands before this
// declaration and builds the same path itself.
Text document_path() { return native::path(hostcfg::kMarketDocumentPath.substr(1)); }

// What follows every message about a folder the window cannot work on.
constexpr std::string_view kPickHint = "\n\n\xC8\xE7\xB9\xFB\xD5\xE2\xC0\xEF\xB2\xBB\xCA\xC7\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xC7\xEB\xB5\xE3\xBB\xF7\xA1\xB0\xD1\xA1\xD4\xF1\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xAD\xA1\xB1\xA3\xAC\xD1\xA1\xD4\xF1\xBA\xAC\xD3\xD0 cfg \xBA\xCD DATA \xB5\xC4\xC4\xC7\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /* \n\n如果这里不是行情终端的安装文件夹，请点击“选择文件夹…”，选择含有 cfg 和 DATA 的那个文件夹。 */;

}  // namespace

// Each cause fills in `what`, and the hint about choosing another folder is added once at the end,
// so a case must not add it. `folder` is shown as given. The command line has its own version of
// the same causes in cli::unusable.
Text folder_unusable(std::string_view folder, const hostcfg::Unusable& why) {
  using Cause = hostcfg::Unusable::Cause;
  // Built once, ahead of the switch, since each case names the document.
  const Text document = document_path();
  Text what;
  // There is no default: a cause added to the enumeration without a case here would leave `what`
  // empty, and the user would see nothing but the hint.
  switch (why.cause) {
    // why.error is not looked at here. A folder whose name code page 936 cannot hold has its own
    // words in folder_name_unspellable.
    case Cause::absent:
      what = textops::text_join({"\xCE\xC4\xBC\xFE\xBC\xD0 " /* 文件夹  */, folder, " \xD6\xD0\xC3\xBB\xD3\xD0\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE " /*  中没有市场配置文件  */, document,
                                 "\xA3\xAC\xD5\xE2\xC0\xEF\xBF\xC9\xC4\xDC\xB2\xBB\xCA\xC7\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /* ，这里可能不是行情终端的安装文件夹。 */});
      break;
    // This cause covers two situations, told apart by why.error: when it is set the file could not
    // be read and read_advice explains what to do; when it is not set the file was read and held
    // nothing.
    case Cause::reads_empty:
      what = why.error ? textops::text_join({"\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE\xBC\xD0 " /* 无法读取文件夹  */, folder, " \xD6\xD0\xB5\xC4\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE " /*  中的市场配置文件  */, document,
                                             "\xA1\xA3" /* 。 */, read_advice(why.error)})
                       : textops::text_join({"\xCE\xC4\xBC\xFE\xBC\xD0 " /* 文件夹  */, folder, " \xD6\xD0\xB5\xC4\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE " /*  中的市场配置文件  */, document,
                                             " \xCA\xC7\xBF\xD5\xB5\xC4\xA3\xAC\xC6\xE4\xD6\xD0\xC3\xBB\xD3\xD0\xCA\xD0\xB3\xA1\xA1\xA3" /*  是空的，其中没有市场。 */});
      break;
    // The window says that no market can be found, in words for its users, where cli::unusable
    // names the actual condition, fewer than two sections.
    case Cause::too_few_sections:
      what = textops::text_join({"\xCE\xC4\xBC\xFE\xBC\xD0 " /* 文件夹  */, folder, " \xD6\xD0\xB5\xC4\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE " /*  中的市场配置文件  */, document,
                                 " \xB2\xBB\xCD\xEA\xD5\xFB\xA3\xBA\xC6\xE4\xD6\xD0\xD5\xD2\xB2\xBB\xB5\xBD\xC8\xCE\xBA\xCE\xCA\xD0\xB3\xA1\xA1\xA3" /*  不完整：其中找不到任何市场。 */});
      break;
    // The failure lies in putting back the copy that the interrupted write left, so the advice is
    // the one for writing.
    case Cause::interrupted_write:
      what = textops::text_join({"\xC9\xCF\xB4\xCE\xD0\xB4\xC8\xEB\xCE\xC4\xBC\xFE\xBC\xD0 " /* 上次写入文件夹  */, folder, " \xD6\xD0\xB5\xC4\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE " /*  中的市场配置文件  */, document,
                                 " \xCA\xB1\xB1\xBB\xD6\xD0\xB6\xCF\xA3\xAC\xC1\xF4\xCF\xC2\xB5\xC4\xB1\xB8\xB7\xDD\xCE\xB4\xC4\xDC\xBB\xD6\xB8\xB4\xA3\xAC\xCB\xF9\xD2\xD4\xC3\xBB\xD3\xD0\xD4\xD8\xC8\xEB\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA1\xA3" /*  时被中断，留下的备份未能恢复，所以没有载入市场列表。 */, write_advice(why.error)});
      break;
    // The text names both too little memory and the 2 GB limit without asking why.error which it
    // was. It asks for F5, where document_too_large asks for a restart of the program.
    case Cause::too_large:
      what = textops::text_join({"\xCE\xC4\xBC\xFE\xBC\xD0 " /* 文件夹  */, folder, " \xD6\xD0\xB5\xC4\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE " /*  中的市场配置文件  */, document,
                                 " \xCC\xAB\xB4\xF3\xA3\xAC\xBF\xC9\xD3\xC3\xC4\xDA\xB4\xE6\xD7\xB0\xB2\xBB\xCF\xC2\xCB\xFC\xA3\xA8\xBB\xF2\xD5\xDF\xCB\xFC\xB3\xAC\xB9\xFD 2 GB\xA3\xA9\xA3\xAC\xCB\xF9\xD2\xD4\xC3\xBB\xD3\xD0\xD4\xD8\xC8\xEB\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA1\xA3\xC7\xEB\xB9\xD8\xB1\xD5\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xBA\xF3\xB0\xB4 F5 \xD6\xD8\xD0\xC2\xD4\xD8\xC8\xEB\xA1\xA3" /*  太大，可用内存装不下它（或者它超过 2 GB），所以没有载入市场列表。请关闭其他程序后按 F5 重新载入。 */});
      break;
  }
  return textops::text_join({what, kPickHint});
}

// The document can be read in this case and its markets are listed; what it lacks is the entry
// that a move would edit. The text therefore says that the markets shown cannot be moved, not that
// loading failed.
Text folder_without_markets_entry(std::string_view folder) {
  return textops::text_join({"\xCE\xC4\xBC\xFE\xBC\xD0 " /* 文件夹  */, folder, " \xD6\xD0\xB5\xC4\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE " /*  中的市场配置文件  */, document_path(),
                             " \xB2\xBB\xCD\xEA\xD5\xFB\xA3\xBA\xC6\xE4\xD6\xD0\xC3\xBB\xD3\xD0\xB1\xBE\xB9\xA4\xBE\xDF\xBF\xC9\xD2\xD4\xD0\xDE\xB8\xC4\xB5\xC4\xCA\xD0\xB3\xA1\xC1\xD0\xB1\xED\xA3\xA8markets \xCC\xF5\xC4\xBF\xA3\xA9\xA3\xAC\xCB\xF9\xD2\xD4\xC1\xD0\xB3\xF6\xB5\xC4\xCA\xD0\xB3\xA1\xB2\xBB\xC4\xDC\xD2\xC6\xB6\xAF\xA1\xA3" /*  不完整：其中没有本工具可以修改的市场列表（markets 条目），所以列出的市场不能移动。 */,
                             kPickHint});
}

// `folder` is inserted without conversion, so it must already be in a form that can be shown. In
// the literal the quotes are closed and opened again before "936": a \x escape takes in every
// hexadecimal digit that follows, so without the break those digits would become part of the
// character before them.
Text folder_name_unspellable(std::string_view folder) {
  return textops::text_join({"\xCE\xC4\xBC\xFE\xBC\xD0 " /* 文件夹  */, folder,
                             " \xB5\xC4\xC3\xFB\xB3\xC6\xD6\xD0\xD3\xD0\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4\xB4\xFA\xC2\xEB\xD2\xB3\xA3\xA8" "936\xA3\xA9\xCE\xDE\xB7\xA8\xB1\xED\xCA\xBE\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xAC\xB1\xBE\xB9\xA4\xBE\xDF\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xC6\xE4\xD6\xD0\xB5\xC4\xCE\xC4\xBC\xFE\xA1\xA3\xC7\xEB\xB0\xD1\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xD7\xB0\xD4\xDA\xC3\xFB\xB3\xC6\xD6\xBB\xBA\xAC\xD6\xD0\xCE\xC4\xA1\xA2\xD3\xA2\xCE\xC4\xD7\xD6\xC4\xB8\xBA\xCD\xCA\xFD\xD7\xD6\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xA3\xAC\xBB\xF2\xD5\xDF\xD1\xA1\xD4\xF1\xB1\xF0\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xA3" /*  的名称中有简体中文代码页（936）无法表示的字符，本工具不能打开其中的文件。请把行情终端装在名称只含中文、英文字母和数字的文件夹中，或者选择别的文件夹。 */,
                             kPickHint});
}

// kPickHint quotes this label word for word to tell the user which button to press; whoever
// changes one has to change the other.
std::string_view pick_folder_button() { return "\xD1\xA1\xD4\xF1\xCE\xC4\xBC\xFE\xBC\xD0\xA1\xAD" /* 选择文件夹… */; }

std::string_view cancel_button() { return "\xC8\xA1\xCF\xFB" /* 取消 */; }

// The path of the market document is part of the prompt, so the user can recognise the right
// folder by what lies in it.
Text choose_terminal_folder() {
  return textops::text_join({"\xD1\xA1\xD4\xF1\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC6\xE4\xD6\xD0\xD3\xD0 " /* 选择行情终端的安装文件夹（其中有  */, document_path(), "\xA3\xA9" /* ） */});
}

// Without the picker there is no way to point at a folder from the window, so the advice takes
// another route: put the program into the terminal's folder and start it again there.
Text picker_not_opened(std::error_code error) {
  return textops::text_join({"\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xD1\xA1\xD4\xF1\xCE\xC4\xBC\xFE\xBC\xD0\xB5\xC4\xB4\xB0\xBF\xDA\xA3\xA8\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 无法打开选择文件夹的窗口（系统报告： */, platform::describe(error),
                             "\xA3\xA9\xA1\xA3\xC7\xEB\xB0\xD1\xB1\xBE\xB9\xA4\xBE\xDF\xB7\xC5\xBD\xF8\xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB\xB5\xC4\xB0\xB2\xD7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xD4\xD9\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xCB\xFC\xA1\xA3" /* ）。请把本工具放进行情终端的安装文件夹，再重新启动它。 */});
}

std::string_view choose_this_folder() { return "\xD1\xA1\xD4\xF1\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0" /* 选择这个文件夹 */; }

Text data_size(const platform::Result<platform::TreeSize>& size) {
  if (size)
    return textops::text_join({"\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD " /* 本地数据  */, size_for_people(size->bytes), "\xA3\xAC" /* ， */, count_with_separators(size->files),
                               " \xB8\xF6\xCE\xC4\xBC\xFE" /*  个文件 */});
  const std::error_code error = size.error();
  // Something with the market's name exists in DATA but is not a folder. The exact code is tested
  // before the switch so this is told apart from there being nothing at all, and as in
  // kept_because it matches the generic category alone. The literal is split before "DATA" because
  // D and A are hexadecimal digits and would extend the escape.
  if (error == std::make_error_code(std::errc::not_a_directory)) return "\xC3\xBB\xD3\xD0\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xA3\xA8" "DATA \xD6\xD0\xD5\xE2\xB8\xF6\xC3\xFB\xB3\xC6\xB5\xC4\xB2\xBB\xCA\xC7\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA9" /* 没有本地数据（DATA 中这个名称的不是文件夹） */;
  switch (platform::failure_kind(error)) {
    // A folder that does not exist is an ordinary state, so the text says there is no local data
    // and does not speak of a failure.
    case FailureKind::missing:
      return "\xC3\xBB\xD3\xD0\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD" /* 没有本地数据 */;
    case FailureKind::in_use:
      return "\xCE\xDE\xB7\xA8\xB2\xE9\xBF\xB4\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xB5\xC4\xB4\xF3\xD0\xA1\xA3\xBA\xCE\xC4\xBC\xFE\xBC\xD0\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCA\xB9\xD3\xC3" /* 无法查看本地数据的大小：文件夹正被其他程序使用 */;
    case FailureKind::denied:
      return "\xCE\xDE\xB7\xA8\xB2\xE9\xBF\xB4\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xB5\xC4\xB4\xF3\xD0\xA1\xA3\xBA\xC3\xBB\xD3\xD0\xB2\xE9\xBF\xB4\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xB5\xC4\xC8\xA8\xCF\xDE" /* 无法查看本地数据的大小：没有查看这个文件夹的权限 */;
    default:
      return textops::text_join({"\xCE\xDE\xB7\xA8\xB2\xE9\xBF\xB4\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xB5\xC4\xB4\xF3\xD0\xA1\xA3\xBA\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* 无法查看本地数据的大小：系统报告： */, platform::describe(error)});
  }
}

std::string_view data_size_measuring() { return "\xD5\xFD\xD4\xDA\xBC\xC6\xCB\xE3\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xB5\xC4\xB4\xF3\xD0\xA1\xA1\xAD" /* 正在计算本地数据的大小… */; }

// Below 1024 the bytes are given whole, as in "1023 字节". From there on the size has one decimal in
// units that each are 1024 times the one before: 1024 gives "1.0 KB" and 1536 gives "1.5 KB". The
// largest 64-bit value comes to "16.0 EB", so the list of units needs nothing beyond EB.
Text size_for_people(std::uint64_t bytes) {
  if (bytes < 1024) return textops::text_join({std::to_string(bytes), " \xD7\xD6\xBD\xDA" /*  字节 */});
  constexpr std::string_view kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  std::size_t unit = 0;
  // `size` is the number of bytes in kUnits[unit], so the two have to move on together; at EB it
  // is 2 to the power 60. For 1536 bytes tenths() gives 1 * 10 for the whole part and (512 * 10 +
  // 512) / 1024 = 5 for the rest, 15 in all. Multiplying just the remainder by ten keeps the sum
  // below 2 to the power 64 even at EB.
  std::uint64_t size = 1024;
  // Tenths of the unit, rounded half up, without a product that could overflow.
  auto tenths = [&] { return bytes / size * 10 + ((bytes % size) * 10 + size / 2) / size; };
  // The test is on the rounded tenths and not on the bytes, so that rounding cannot produce
  // "1024.0 KB". For 1048575 bytes the tenths in KB round to 10240, the loop goes on to MB, and
  // the result is "1.0 MB". The first condition stops at the last unit and keeps the index inside
  // kUnits.
  while (unit + 1 < std::size(kUnits) && tenths() >= 10240) {
    size *= 1024;
    ++unit;
  }
  // Taken again after the loop, as tenths() follows the final `size`; 15 is then written as 15 /
  // 10 and 15 % 10 with a point between them.
  const std::uint64_t t = tenths();
  return textops::text_join({std::to_string(t / 10), ".", std::to_string(t % 10), " ", kUnits[unit]});
}

// Both languages stand in one text, Chinese first and English on the next line, so it can be read
// whatever the user's language. The literal is broken before "DISPLAY" because its D would
// otherwise be taken into the escape before it.
std::string_view no_display() {
  return "Tarnwick \xD0\xE8\xD2\xAA\xCD\xBC\xD0\xCE\xCF\xD4\xCA\xBE\xA3\xAC\xB5\xAB\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\xBF\xC9\xD3\xC3\xB5\xC4\xCF\xD4\xCA\xBE\xA3\xA8" "DISPLAY \xBB\xF2 WAYLAND_DISPLAY \xC3\xBB\xD3\xD0\xC9\xE8\xD6\xC3\xA3\xAC\xBB\xF2\xC1\xAC\xB2\xBB\xC9\xCF\xA3\xA9\xA1\xA3\xC7\xEB\xD4\xDA\xD7\xC0\xC3\xE6\xBB\xE1\xBB\xB0\xD6\xD0\xC6\xF4\xB6\xAF\xCB\xFC\xA1\xA3\n" /* Tarnwick 需要图形显示，但没有找到可用的显示（DISPLAY 或 WAYLAND_DISPLAY 没有设置，或连不上）。请在桌面会话中启动它。\n */
         "Tarnwick needs a graphical display and found none it could reach (DISPLAY or WAYLAND_DISPLAY is unset, "
         "or names no running display). Start it from a desktop session.";
}

// One text in two languages, as in no_display. ASCII characters have the same bytes in code page
// 936, so the English needs no conversion.
std::string_view window_not_created() {
  return "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8 Tarnwick \xB5\xC4\xB4\xB0\xBF\xDA\xA1\xA3\xC7\xEB\xD6\xD8\xD0\xC2\xC6\xF4\xB6\xAF\xB5\xE7\xC4\xD4\xBA\xF3\xD4\xD9\xCA\xD4\xA1\xA3\n" /* 无法创建 Tarnwick 的窗口。请重新启动电脑后再试。\n */
         "The Tarnwick window could not be created. Restart the computer and try again.";
}

// The path comes in as UTF-8, while the message is in code page 936, so it has to be converted
// before it is joined. Unlike the folder messages above, this function does that itself, and the
// caller must not convert the path first.
Text window_program_missing(std::string_view utf8_path, std::error_code error) {
  // Kept in a variable because the Chinese and the English sentence both name the path.
  const Text path = textops::utf8_to_cp936_for_display(utf8_path);
  return textops::text_join(
      {"\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF Tarnwick \xB5\xC4\xB4\xB0\xBF\xDA\xB3\xCC\xD0\xF2 " /* 无法启动 Tarnwick 的窗口程序  */, path,
       "\xA3\xA8\xCF\xB5\xCD\xB3\xB1\xA8\xB8\xE6\xA3\xBA" /* （系统报告： */, platform::describe(error),
       "\xA3\xA9\xA1\xA3\xC7\xEB\xD6\xD8\xD0\xC2\xB0\xB2\xD7\xB0 Tarnwick\xA1\xA3\n" /* ）。请重新安装 Tarnwick。\n */,
       "The Tarnwick window program ", path, " could not be started (", platform::describe(error), "). Install Tarnwick again."});
}

namespace cli {

namespace {

// Declared ahead because help needs them while the long texts stand at the end of the file. The
// unnamed namespace opened again there is the same one, so these declarations and those
// definitions belong together.
std::string_view help_english_text();
std::string_view help_chinese_text();

}  // namespace

// Prints both languages in either case; the flag decides which comes first. Each text ends in a
// line break, so the extra one between them makes an empty line.
Text help(bool chinese_first) {
  return chinese_first ? textops::text_join({help_chinese_text(), "\n", help_english_text()})
                       : textops::text_join({help_english_text(), "\n", help_chinese_text()});
}

Text usage_error(std::string_view what) {
  return textops::text_join({"error: ", what, " (see tarnwick --help)"});
}

// `codes` is one text that may list several codes, already joined by the caller. One unknown code
// is enough to stop the command, as the words say that nothing was changed.
Text unknown_codes(std::string_view codes) {
  return textops::text_join({"error: the market document has no market ", codes, "; nothing was changed"});
}

// A code typed in another letter case is accepted when a single market fits. With markets "sh" and
// "Sh" in the document, "SH" fits both, so the message lists them in `markets` and asks for the
// exact spelling instead of choosing one.
Text ambiguous_code(std::string_view code, std::string_view markets) {
  return textops::text_join({"error: the market code ", code, " names more than one market when letter case is ignored (",
                             markets, "); name it exactly as the listing shows it; nothing was changed"});
}

// The folder arrives as the user gave it, in UTF-8, and is converted for showing. A name that code
// page 936 cannot hold gets an explanation of its own, because the system's description would not
// tell the user that the spelling of the name is the obstacle.
Text no_such_folder(std::string_view utf8_folder, std::error_code error) {
  const Text reason = error == platform::file_errc::bad_path
                          ? Text("its name holds a character that code page 936 cannot write, which the terminal's files cannot name")
                          : platform::describe(error);
  return textops::text_join(
      {"error: no terminal folder at ", textops::utf8_to_cp936_for_display(utf8_folder), ": ", reason});
}

// Each cause supplies the reason alone, without "error:" or a full stop, and one sentence around
// it is built at the end. That sentence also names the folder that was looked in, since it may
// have been chosen without --folder.
Text unusable(const hostcfg::Unusable& why, std::string_view folder) {
  using Cause = hostcfg::Unusable::Cause;
  std::string reason;
  switch (why.cause) {
    // An absent document can mean that the folder's name could not be written in code page 936, so
    // that no file in it could be named. The error code separates that from a folder that simply
    // does not hold the file.
    case Cause::absent:
      reason = why.error == platform::file_errc::bad_path
                   ? "the folder's name holds a character that code page 936 cannot write"
                   : "there is no cfg\\system\\simpleconfig\\Market.xml";
      break;
    // As in the window's message, a set error means the file could not be read, and none means
    // that it was read and is empty.
    case Cause::reads_empty:
      reason = why.error ? "it cannot be read: " + platform::describe(why.error) : std::string("it is empty");
      break;
    case Cause::too_few_sections:
      reason = "it holds fewer than two sections";
      break;
    case Cause::interrupted_write:
      reason = "an interrupted write left a copy that could not be put back: " + platform::describe(why.error);
      break;
    // With the exact not_enough_memory code the reason is certain. Any other code leaves it open,
    // so the text names both the 2 GiB limit and the memory.
    case Cause::too_large:
      reason = why.error == std::make_error_code(std::errc::not_enough_memory)
                   ? "it is too large for the memory available"
                   : "it is too large (over 2 GiB, or more than the memory available)";
      break;
  }
  return textops::text_join({"error: the market document cannot be used: ", reason, " (looked in ", folder, ")"});
}

// For a run without --folder that found no document in the program's own folder, `own`, and then
// could not use the current one. Both places are named, so the user sees what was tried. The
// current folder is UTF-8 and converted here; `own` is shown as given.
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
  // Another copy of Tarnwick at work is a passing state and no fault of the disk or the
  // permissions, so the user is pointed to --wait. Other errors are given in the system's words.
  if (error == platform::file_errc::busy)
    return "error: another copy of Tarnwick is writing the market document; nothing was changed (--wait SECONDS waits for it)";
  return textops::text_join({"error: the market document cannot be written (", platform::describe(error), "); nothing was changed"});
}

// Differs from the busy case in not_written: there another Tarnwick is in the middle of writing,
// here another program has already changed the document. Running the command again starts from the
// new content.
Text changed_meanwhile() {
  return "error: another program changed the market document meanwhile; nothing was changed, run the command again";
}

Text script_not_written(std::error_code error) {
  return textops::text_join({"error: the start script cannot be written (", platform::describe(error), "); nothing was changed"});
}

Text script_not_read(std::error_code error) {
  return textops::text_join({"error: the start script cannot be read (", platform::describe(error), "); nothing was changed"});
}

// Has neither "error:" nor "nothing was changed", unlike script_not_read: the text reports a state
// that is not known, not a command that failed.
Text script_unknown(std::error_code error) {
  return textops::text_join({"the start script cannot be read (", platform::describe(error), "): the instant-messaging state is not known"});
}

// The words for going ahead while the terminal runs: they warn of what it may write back on exit
// and do not claim that the command stopped. terminal_still_running is the version for a command
// that gave up.
Text terminal_running(std::string_view program) {
  return textops::text_join({"a program started from the terminal's folder is running (", program,
                             "); it may write its own settings back when it exits"});
}

Text terminal_still_running(std::string_view program) {
  return textops::text_join({"error: a program started from the terminal's folder is running (", program,
                             "); nothing was changed (close it, or see --if-terminal-running)"});
}

// The two flags choose among four verbs. With dry_run set and trim not set, code "SH" and name "A"
// give "would restore SH A".
Text moved(bool dry_run, bool trim, std::string_view code, std::string_view name) {
  return textops::text_join({dry_run ? (trim ? "would trim " : "would restore ") : (trim ? "trimmed " : "restored "),
                             code, " ", name});
}

// Turns one purge into one line for four outcomes: not carried out, refused, complete or partial.
// The order of the tests matters, as each relies on the ones before it having returned.
Text purged(const hostcfg::DataPurge& purge) {
  const Text folder = native::path(textops::text_join({"DATA\\", purge.code}));
  // No removal means that nothing was deleted, as in a dry run. This has to come first because the
  // next line dereferences the optional; it also means a refusal is reported only when a removal
  // is set beside it.
  if (!purge.removal) return textops::text_join({"would purge ", folder});
  const platform::RemoveOutcome& removal = *purge.removal;
  // Tested before the counts: a refused purge that left no entry on record would otherwise be
  // reported as "purged", with 0 entries removed.
  if (purge.refused == platform::file_errc::in_use_folder)
    return textops::text_join(
        {"purge of ", folder, " refused: it is also the data folder of ", purge.in_use_code, ", a market in use"});
  if (removal.left == 0)
    return textops::text_join({"purged ", folder, ": ", count_with_separators(removal.removed), " entries removed"});
  // Names just the first entry that stayed and its reason, with the number of all that stayed, so
  // the result fits on one line. The help gives exit status 1 for a purge that left entries.
  return textops::text_join({"purge of ", folder, " left ", count_with_separators(removal.left), " entries, first ",
                             platform::display_path(removal.first_left), ": ", platform::describe(removal.first_reason)});
}

// Worded as a forecast, "would leave it", since at this point nothing has been deleted. The
// system's description says what stands in the way.
Text purge_not_removable(std::string_view code, std::error_code error) {
  return textops::text_join(
      {"purge of ", native::path(textops::text_join({"DATA\\", code})), " would leave it: ", platform::describe(error)});
}

Text original_kept(std::string_view path) {
  return textops::text_join({"kept the market document as it was: ", path});
}

// The counterpart of the window's original_not_kept: the change stands, and what is lost is the
// copy that reset would need. It carries no "error:" mark for that reason.
Text original_not_kept(std::error_code error) {
  return textops::text_join({"the market document as it was could not be kept beside it (", platform::describe(error),
                             "); reset cannot put this state back"});
}

Text record_not_written(std::string_view path, std::error_code error) {
  return textops::text_join({"the change was not recorded in ", path, " (", platform::describe(error), ")"});
}

Text reset_done(bool dry_run, std::string_view original) {
  return textops::text_join({dry_run ? "would put back the market document as it was: " : "put back the market document as it was: ", original});
}

// A missing copy has two ordinary explanations, and the program cannot tell which applies, so the
// text gives both and does not call it an error.
Text no_original(std::string_view original) {
  return textops::text_join({"nothing to reset: there is no ", original,
                             " (Tarnwick has not changed this folder, or the copy was removed)"});
}

// A set error means the copy could not be read; without one it was read but held no usable market
// document. In both cases the present document is left as it is.
Text original_unusable(std::string_view original, std::error_code error) {
  return error ? textops::text_join({"error: the original copy ", original, " cannot be read (", platform::describe(error), "); nothing was changed"})
               : textops::text_join({"error: the original copy ", original, " holds no usable market document; nothing was changed"});
}

Text no_history(std::string_view log) { return textops::text_join({"no change recorded: there is no ", log}); }

// Leaves out "nothing was changed", which the other errors carry, as showing the history writes
// nothing. A log that does not exist is no error and has its own words in no_history.
Text history_unreadable(std::string_view log, std::error_code error) {
  return textops::text_join({"error: the record of changes ", log, " cannot be read (", platform::describe(error), ")"});
}

// Noun and verb change together: 1 gives "1 line of the log holds no record", while 0 and 2 take
// "lines" and "hold". Large counts get separators, as in "1,200 lines".
Text lines_not_records(std::size_t count) {
  return textops::text_join({count_with_separators(count), count == 1 ? " line of the log holds no record" : " lines of the log hold no record"});
}

Text no_memory() {
  return "error: the market document is too large for the memory available; nothing was changed";
}

// The setting is a prohibition, so its sense is turned round: `off` means the component is off,
// and the setting named in Chinese is then reported as on. With off true and no dry run the line
// ends in " on: the instant-messaging component is not started".
Text im_set(bool dry_run, bool off) {
  return textops::text_join({dry_run ? "would set " : "set ", "\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6" /* 禁止即时通讯 */, off ? " on: " : " off: ",
                             off ? "the instant-messaging component is not started"
                                 : "the instant-messaging component is started"});
}

Text nothing_to_do() { return "nothing to change"; }

Text use_the_console_program() {
  return textops::text_join({"\xC3\xFC\xC1\xEE\xD0\xD0\xC7\xEB\xD3\xC3\xCD\xAC\xD2\xBB\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xB5\xC4 tarnwick-cli.exe\xA3\xAC\xC0\xFD\xC8\xE7\xA3\xBAtarnwick-cli.exe --help\n" /* 命令行请用同一文件夹中的 tarnwick-cli.exe，例如：tarnwick-cli.exe --help\n */,
                             "For the command line, run tarnwick-cli.exe from the same folder, e.g. tarnwick-cli.exe --help"});
}

namespace {

// One literal made of adjacent pieces, with a line break at the end of each line. help prints this
// together with help_chinese_text, so an option, default or exit status changed here has to be
// changed there too, or the two halves of one help will disagree.
std::string_view help_english_text() {
  return
      "Usage: tarnwick [OPTION...] [COMMAND [CODE...]]\n"
      "Without a command the window opens (on Windows, tarnwick.exe opens it and tarnwick-cli.exe runs the commands).\n"
      "The terminal's folder is the one --folder names; else the program's own folder when it holds\n"
      "cfg\\system\\simpleconfig\\Market.xml; else the current folder when that holds it.\n"
      "Commands:\n"
      "  list                 every market: its code, state (in use, trimmed, hidden), name, size of DATA\\<code>\n"
      "  trim CODE...         trims each market named that is in use\n"
      "  restore CODE...      puts each market named that is trimmed back in use\n"
      "  ensure CODE...       afterwards exactly the markets named are in use\n"
      "  im on|off            on: the instant-messaging component is not started (the check box checked); off: it is\n"
      "  reset                puts the market document back as it was before Tarnwick first changed it\n"
      "  history              the record of the changes made in the folder\n"
      "A code given in another letter case names the one market whose code it is but for the case.\n"
      "Before its first change Tarnwick keeps the document as it was, as Market.xml.tarnwick-original beside it,\n"
      "and it records every change in Market.xml.tarnwick-log there.\n"
      "Options:\n"
      "  --folder DIR         the terminal's folder\n"
      "  --purge              with trim and ensure: also delete DATA\\<code> of every market left trimmed\n"
      "  --dry-run            says what would change and tries what the change needs; changes nothing\n"
      "  --check              the same, for detection scripts: exit status 5 when something would change\n"
      "  --json               prints one JSON object (schema tarnwick-cli/2), errors too\n"
      "  --wait SECONDS       waits that long for another copy of Tarnwick that is writing, and tries again when\n"
      "                       another program changed the document meanwhile\n"
      "  --if-terminal-running warn|fail|wait\n"
      "                       while the terminal runs: go ahead and warn (the default), change nothing,\n"
      "                       or wait for it to exit (as long as --wait says, a minute without it)\n"
      "  --log FILE           records the changes in FILE instead\n"
      "  --bom                redirected output begins with a UTF-8 byte order mark\n"
      "  --                   ends the options: what follows is the command and its codes\n"
      "  -h, --help           this help, in Chinese and English\n"
      "  -V, --version        the version\n"
      "Exit status: 0 done or nothing to do, 1 done in part (a purge left entries), 2 usage error or unknown code,\n"
      "3 the market document (for reset, the original copy; for history, the log) cannot be used,\n"
      "4 it could not be written (held, no permission, the terminal running; nothing changed),\n"
      "5 with --check, something would change.\n";
}

// A Chinese character takes two bytes here and two columns on a console, so the padding counts it
// as two: "代码" needs the same spaces after it as "CODE". Some literals are broken before "DATA" or
// a digit, because those characters would otherwise be read as part of the \x escape in front of
// them; keep these breaks when editing.
std::string_view help_chinese_text() {
  return
      "\xD3\xC3\xB7\xA8\xA3\xBAtarnwick [\xD1\xA1\xCF\xEE...] [\xC3\xFC\xC1\xEE [\xB4\xFA\xC2\xEB...]]\n" /* 用法：tarnwick [选项...] [命令 [代码...]]\n */
      "\xB2\xBB\xB8\xF8\xC3\xFC\xC1\xEE\xCA\xB1\xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA3\xA8\xD4\xDA Windows \xC9\xCF\xA3\xACtarnwick.exe \xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA3\xACtarnwick-cli.exe \xD6\xB4\xD0\xD0\xC3\xFC\xC1\xEE\xA3\xA9\xA1\xA3\n" /* 不给命令时打开窗口（在 Windows 上，tarnwick.exe 打开窗口，tarnwick-cli.exe 执行命令）。\n */
      "\xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\xCA\xC7 --folder \xB8\xF8\xB3\xF6\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBB\xC3\xBB\xD3\xD0\xB8\xF8\xB3\xF6\xCA\xB1\xA3\xAC\xCA\xC7\xB1\xBE\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC8\xE7\xB9\xFB\xC6\xE4\xD6\xD0\xD3\xD0\n" /* 终端文件夹是 --folder 给出的文件夹；没有给出时，是本程序所在的文件夹（如果其中有\n */
      "cfg\\system\\simpleconfig\\Market.xml\xA3\xA9\xA3\xAC\xB7\xF1\xD4\xF2\xCA\xC7\xB5\xB1\xC7\xB0\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xA8\xC8\xE7\xB9\xFB\xC6\xE4\xD6\xD0\xD3\xD0\xA3\xA9\xA1\xA3\n" /* cfg\system\simpleconfig\Market.xml），否则是当前文件夹（如果其中有）。\n */
      "\xC3\xFC\xC1\xEE\xA3\xBA\n" /* 命令：\n */
      "  list                 \xC1\xD0\xB3\xF6\xC3\xBF\xB8\xF6\xCA\xD0\xB3\xA1\xA3\xBA\xB4\xFA\xC2\xEB\xA1\xA2\xD7\xB4\xCC\xAC\xA3\xA8in use \xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xA3\xACtrimmed \xD2\xD1\xBE\xAB\xBC\xF2\xA3\xAChidden \xD2\xFE\xB2\xD8\xA3\xA9\xA1\xA2\xC3\xFB\xB3\xC6\xA1\xA2" "DATA\\<\xB4\xFA\xC2\xEB> \xB5\xC4\xB4\xF3\xD0\xA1\n" /*   list                 列出每个市场：代码、状态（in use 正在使用，trimmed 已精简，hidden 隐藏）、名称、DATA\<代码> 的大小\n */
      "  trim \xB4\xFA\xC2\xEB...         \xBE\xAB\xBC\xF2\xB8\xF8\xB3\xF6\xB5\xC4\xA1\xA2\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xCA\xD0\xB3\xA1\n" /*   trim 代码...         精简给出的、正在使用的市场\n */
      "  restore \xB4\xFA\xC2\xEB...      \xBB\xD6\xB8\xB4\xB8\xF8\xB3\xF6\xB5\xC4\xA1\xA2\xD2\xD1\xB1\xBB\xBE\xAB\xBC\xF2\xB5\xC4\xCA\xD0\xB3\xA1\n" /*   restore 代码...      恢复给出的、已被精简的市场\n */
      "  ensure \xB4\xFA\xC2\xEB...       \xD6\xAE\xBA\xF3\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xC7\xA1\xBA\xC3\xCA\xC7\xB8\xF8\xB3\xF6\xB5\xC4\xCA\xD0\xB3\xA1\n" /*   ensure 代码...       之后正在使用的恰好是给出的市场\n */
      "  im on|off            on\xA3\xBA\xB2\xBB\xC6\xF4\xB6\xAF\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xD7\xE9\xBC\xFE\xA3\xA8\xBC\xB4\xB9\xB4\xD1\xA1\xA1\xB0\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xA1\xB1\xA3\xA9\xA3\xBBoff\xA3\xBA\xC6\xF4\xB6\xAF\xCB\xFC\n" /*   im on|off            on：不启动即时通讯组件（即勾选“禁止即时通讯”）；off：启动它\n */
      "  reset                \xB0\xD1\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xBB\xD6\xB8\xB4\xCE\xAA Tarnwick \xB5\xDA\xD2\xBB\xB4\xCE\xD0\xDE\xB8\xC4\xCB\xFC\xD6\xAE\xC7\xB0\xB5\xC4\xD1\xF9\xD7\xD3\n" /*   reset                把市场配置文件恢复为 Tarnwick 第一次修改它之前的样子\n */
      "  history              \xC1\xD0\xB3\xF6\xD4\xDA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xD7\xF6\xB9\xFD\xB5\xC4\xD0\xDE\xB8\xC4\n" /*   history              列出在这个文件夹中做过的修改\n */
      "\xB4\xFA\xC2\xEB\xB5\xC4\xD7\xD6\xC4\xB8\xB4\xF3\xD0\xA1\xD0\xB4\xD3\xEB\xCE\xC4\xBC\xFE\xD6\xD0\xB2\xBB\xCD\xAC\xCA\xB1\xA3\xAC\xC8\xE7\xB9\xFB\xD6\xBB\xD3\xD0\xD2\xBB\xB8\xF6\xCA\xD0\xB3\xA1\xB5\xC4\xB4\xFA\xC2\xEB\xD6\xBB\xB2\xEE\xB4\xF3\xD0\xA1\xD0\xB4\xA3\xAC\xBE\xCD\xCA\xC7\xD5\xE2\xB8\xF6\xCA\xD0\xB3\xA1\xA1\xA3\n" /* 代码的字母大小写与文件中不同时，如果只有一个市场的代码只差大小写，就是这个市场。\n */
      "\xB5\xDA\xD2\xBB\xB4\xCE\xD0\xDE\xB8\xC4\xD6\xAE\xC7\xB0\xA3\xACTarnwick \xB0\xD1\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xD4\xAD\xD1\xF9\xB1\xA3\xB4\xE6\xCE\xAA\xC5\xD4\xB1\xDF\xB5\xC4 Market.xml.tarnwick-original\xA3\xAC\n" /* 第一次修改之前，Tarnwick 把市场配置文件原样保存为旁边的 Market.xml.tarnwick-original，\n */
      "\xB2\xA2\xB0\xD1\xC3\xBF\xB4\xCE\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xD4\xDA\xC5\xD4\xB1\xDF\xB5\xC4 Market.xml.tarnwick-log \xD6\xD0\xA1\xA3\n" /* 并把每次修改记录在旁边的 Market.xml.tarnwick-log 中。\n */
      "\xD1\xA1\xCF\xEE\xA3\xBA\n" /* 选项：\n */
      "  --folder \xCE\xC4\xBC\xFE\xBC\xD0      \xD6\xD5\xB6\xCB\xCE\xC4\xBC\xFE\xBC\xD0\n" /*   --folder 文件夹      终端文件夹\n */
      "  --purge              \xD3\xC3\xD3\xDA trim \xBA\xCD ensure\xA3\xBA\xCD\xAC\xCA\xB1\xC9\xBE\xB3\xFD\xC3\xBF\xB8\xF6\xB1\xBB\xBE\xAB\xBC\xF2\xCA\xD0\xB3\xA1\xB5\xC4 DATA\\<\xB4\xFA\xC2\xEB>\n" /*   --purge              用于 trim 和 ensure：同时删除每个被精简市场的 DATA\<代码>\n */
      "  --dry-run            \xD6\xBB\xCB\xB5\xBB\xE1\xB8\xC4\xCA\xB2\xC3\xB4\xA3\xAC\xB2\xA2\xBC\xEC\xB2\xE9\xD0\xDE\xB8\xC4\xD0\xE8\xD2\xAA\xB5\xC4\xCC\xF5\xBC\xFE\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xB2\xBB\xB8\xC4\n" /*   --dry-run            只说会改什么，并检查修改需要的条件；什么也不改\n */
      "  --check              \xCD\xAC\xC9\xCF\xA3\xAC\xB9\xA9\xBC\xEC\xB2\xE2\xBD\xC5\xB1\xBE\xCA\xB9\xD3\xC3\xA3\xBA\xD0\xE8\xD2\xAA\xD0\xDE\xB8\xC4\xCA\xB1\xCD\xCB\xB3\xF6\xC2\xEB\xCA\xC7\xCE\xE5\n" /*   --check              同上，供检测脚本使用：需要修改时退出码是五\n */
      "  --json               \xCA\xE4\xB3\xF6\xD2\xBB\xB8\xF6 JSON \xB6\xD4\xCF\xF3\xA3\xA8\xB8\xF1\xCA\xBD tarnwick-cli/2\xA3\xA9\xA3\xAC\xB3\xF6\xB4\xED\xCA\xB1\xD2\xB2\xCA\xC7\n" /*   --json               输出一个 JSON 对象（格式 tarnwick-cli/2），出错时也是\n */
      "  --wait \xC3\xEB\xCA\xFD          \xB5\xC8\xB4\xFD\xD5\xFD\xD4\xDA\xD0\xB4\xC8\xEB\xB5\xC4\xC1\xED\xD2\xBB\xB8\xF6 Tarnwick \xD5\xE2\xC3\xB4\xBE\xC3\xA3\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xCD\xAC\xCA\xB1\xD0\xDE\xB8\xC4\xC1\xCB\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xB1\xD6\xD8\xCA\xD4\n" /*   --wait 秒数          等待正在写入的另一个 Tarnwick 这么久；其他程序同时修改了市场配置文件时重试\n */
      "  --if-terminal-running warn|fail|wait\n" /*   --if-terminal-running warn|fail|wait\n */
      "                       \xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xCA\xB1\xA3\xBA\xD5\xD5\xB3\xA3\xD0\xDE\xB8\xC4\xB2\xA2\xBE\xAF\xB8\xE6\xA3\xA8\xC4\xAC\xC8\xCF\xA3\xA9\xA1\xA2\xCA\xB2\xC3\xB4\xD2\xB2\xB2\xBB\xB8\xC4\xA1\xA2\xBB\xF2\xB5\xC8\xD6\xD5\xB6\xCB\xCD\xCB\xB3\xF6\n" /*                        终端正在运行时：照常修改并警告（默认）、什么也不改、或等终端退出\n */
      "                       \xA3\xA8\xD7\xEE\xB6\xE0\xB5\xC8 --wait \xB8\xF8\xB3\xF6\xB5\xC4\xCA\xB1\xBC\xE4\xA3\xAC\xC3\xBB\xD3\xD0\xB8\xF8\xB3\xF6\xCA\xB1\xD2\xBB\xB7\xD6\xD6\xD3\xA3\xA9\n" /*                        （最多等 --wait 给出的时间，没有给出时一分钟）\n */
      "  --log \xCE\xC4\xBC\xFE           \xB0\xD1\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xD4\xDA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xD6\xD0\n" /*   --log 文件           把修改记录在这个文件中\n */
      "  --bom                \xD6\xD8\xB6\xA8\xCF\xF2\xB5\xC4\xCA\xE4\xB3\xF6\xD2\xD4 UTF-8 \xD7\xD6\xBD\xDA\xCB\xB3\xD0\xF2\xB1\xEA\xBC\xC7\xBF\xAA\xCD\xB7\n" /*   --bom                重定向的输出以 UTF-8 字节顺序标记开头\n */
      "  --                   \xD1\xA1\xCF\xEE\xB5\xBD\xB4\xCB\xCE\xAA\xD6\xB9\xA3\xBA\xBA\xF3\xC3\xE6\xCA\xC7\xC3\xFC\xC1\xEE\xBA\xCD\xB4\xFA\xC2\xEB\n" /*   --                   选项到此为止：后面是命令和代码\n */
      "  -h, --help           \xB1\xBE\xCB\xB5\xC3\xF7\xA3\xA8\xD6\xD0\xCE\xC4\xBA\xCD\xD3\xA2\xCE\xC4\xA3\xA9\n" /*   -h, --help           本说明（中文和英文）\n */
      "  -V, --version        \xB0\xE6\xB1\xBE\n" /*   -V, --version        版本\n */
      "\xCD\xCB\xB3\xF6\xC2\xEB\xA3\xBA" "0 \xCD\xEA\xB3\xC9\xBB\xF2\xC3\xBB\xD3\xD0\xD0\xE8\xD2\xAA\xD0\xDE\xB8\xC4\xB5\xC4\xA3\xAC" "1 \xB2\xBF\xB7\xD6\xCD\xEA\xB3\xC9\xA3\xA8\xC7\xE5\xC0\xED\xB1\xBE\xB5\xD8\xCA\xFD\xBE\xDD\xCA\xB1\xD3\xD0\xCE\xC4\xBC\xFE\xC3\xBB\xC4\xDC\xC9\xBE\xB3\xFD\xA3\xA9\xA3\xAC" "2 \xD3\xC3\xB7\xA8\xB4\xED\xCE\xF3\xBB\xF2\xCE\xB4\xD6\xAA\xB5\xC4\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB\xA3\xAC\n" /* 退出码：0 完成或没有需要修改的，1 部分完成（清理本地数据时有文件没能删除），2 用法错误或未知的市场代码，\n */
      "3 \xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xA3\xA8reset \xCA\xB1\xCA\xC7\xD4\xAD\xBC\xFE\xB8\xB1\xB1\xBE\xA3\xAChistory \xCA\xB1\xCA\xC7\xD0\xDE\xB8\xC4\xBC\xC7\xC2\xBC\xA3\xA9\xB2\xBB\xBF\xC9\xD3\xC3\xA3\xAC\n" /* 3 市场配置文件（reset 时是原件副本，history 时是修改记录）不可用，\n */
      "4 \xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xA3\xA8\xCE\xC4\xBC\xFE\xB1\xBB\xD5\xBC\xD3\xC3\xA1\xA2\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xA1\xA2\xD6\xD5\xB6\xCB\xD5\xFD\xD4\xDA\xD4\xCB\xD0\xD0\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xB8\xC4\xA3\xA9\xA3\xAC" "5 \xD3\xC3\xC1\xCB --check \xB2\xA2\xC7\xD2\xD0\xE8\xD2\xAA\xD0\xDE\xB8\xC4\xA1\xA3\n" /* 4 无法写入（文件被占用、没有权限、终端正在运行；什么也没改），5 用了 --check 并且需要修改。\n */;
}

}  // namespace

}  // namespace cli

// Puts a comma before each group of three digits counted from the right. For 1234567 the positions
// are 4 and then 1, giving "1234,567" and "1,234,567". Going from right to left means that an
// inserted comma does not shift the positions still to come.
Text count_with_separators(std::uint64_t n) {
  Text digits = std::to_string(n);
  // `at` is signed because a short number takes it below zero: "12" starts at -1 and the loop does
  // not run, where an unsigned value would wrap to a huge one. The test is > 0 and not >= 0 so
  // that "123", which starts at 0, gets no comma in front.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace messages
