// The command line's words that the window programs link too, as they read
// the same arguments: the language spoken, the marks of errors and warnings,
// and the usage errors. The literals are code page 936 bytes, each followed
// by its Chinese, and each keeps its line whatever its length.
// clang-format off
#include <atomic>

#include "messages/cli_native.h"
#include "messages/cli_words.h"
#include "messages/messages.h"

namespace messages::cli {

using textops::Text;

#ifdef TARNWICK_TEST_SEAMS
namespace {
// -1: the user's language; 0 English; 1 Chinese.
std::atomic<int> forced_language{-1};
}  // namespace
#endif

bool speaks_chinese() {
#ifdef TARNWICK_TEST_SEAMS
  if (const int forced = forced_language.load(); forced >= 0) return forced == 1;
#endif
  // Looked up once: a run speaks one language from its first line to its last.
  static const bool chinese = cli_native::users_language_is_chinese();
  return chinese;
}

#ifdef TARNWICK_TEST_SEAMS
void speak_for_test(std::optional<bool> chinese) { forced_language = chinese ? int(*chinese) : -1; }
#endif

std::string_view error_mark() { return speaks_chinese() ? "\xB4\xED\xCE\xF3\xA3\xBA" /* 错误： */ : "error: "; }

std::string_view warning_mark() { return speaks_chinese() ? "\xBE\xAF\xB8\xE6\xA3\xBA" /* 警告： */ : "warning: "; }

Text usage_error(std::string_view what) {
  return say({"error: ", what, " (see tarnwick --help)"}, {"\xB4\xED\xCE\xF3\xA3\xBA" /* 错误： */, what, "\xA3\xA8\xD3\xC3\xB7\xA8\xBC\xFB tarnwick --help\xA3\xA9" /* （用法见 tarnwick --help） */});
}

Text window_runs_no_command() {
  return usage_error(say({"tarnwick-window opens the window; commands, --help and --version are tarnwick's"}, {"tarnwick-window \xD6\xBB\xB4\xF2\xBF\xAA\xB4\xB0\xBF\xDA\xA3\xBB\xC3\xFC\xC1\xEE\xD2\xD4\xBC\xB0 --help\xA1\xA2--version \xC7\xEB\xD3\xC3 tarnwick" /* tarnwick-window 只打开窗口；命令以及 --help、--version 请用 tarnwick */}));
}

Text usage_words(hostcfg::Code code, std::string_view subject) {
  using hostcfg::Code;
  switch (code) {
    case Code::empty_code:
      return subject.empty() ? say({"an empty market code"}, {"\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB\xCA\xC7\xBF\xD5\xB5\xC4" /* 市场代码是空的 */}) : say({"a blank market code"}, {"\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB\xD6\xBB\xD3\xD0\xBF\xD5\xB0\xD7" /* 市场代码只有空白 */});
    case Code::bad_code:
      return say({"the market code ", subject, " holds a character the market document cannot hold (code page 936)"},
                 {"\xCA\xD0\xB3\xA1\xB4\xFA\xC2\xEB " /* 市场代码  */, subject, " \xD6\xD0\xD3\xD0\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xA8\xB4\xFA\xC2\xEB\xD2\xB3 936\xA3\xA9" /*  中有市场配置文件无法保存的字符（代码页 936） */});
    case Code::repeated_option:
      return say({subject, " given twice"}, {subject, " \xB8\xF8\xB3\xF6\xC1\xCB\xC1\xBD\xB4\xCE" /*  给出了两次 */});
    case Code::missing_argument:
      return say({subject, " needs a value"}, {subject, " \xBA\xF3\xC3\xE6\xD0\xE8\xD2\xAA\xD2\xBB\xB8\xF6\xD6\xB5" /*  后面需要一个值 */});
    case Code::bad_value:
      if (subject == "--wait") return say({"--wait takes a number of seconds from 0 to 86400"}, {"--wait \xBA\xF3\xC3\xE6\xCA\xC7 0 \xB5\xBD 86400 \xD6\xAE\xBC\xE4\xB5\xC4\xC3\xEB\xCA\xFD" /* --wait 后面是 0 到 86400 之间的秒数 */});
      if (subject == "--if-terminal-running") return say({"--if-terminal-running takes fail, warn or wait"}, {"--if-terminal-running \xBA\xF3\xC3\xE6\xCA\xC7 fail\xA1\xA2warn \xBB\xF2 wait" /* --if-terminal-running 后面是 fail、warn 或 wait */});
      return say({subject, " needs a value"}, {subject, " \xBA\xF3\xC3\xE6\xD0\xE8\xD2\xAA\xD2\xBB\xB8\xF6\xD6\xB5" /*  后面需要一个值 */});
    case Code::unknown_option:
      return say({"unknown option ", subject}, {"\xC3\xBB\xD3\xD0\xD5\xE2\xB8\xF6\xD1\xA1\xCF\xEE\xA3\xBA" /* 没有这个选项： */, subject});
    case Code::unknown_command:
      return say({"unknown command ", subject}, {"\xC3\xBB\xD3\xD0\xD5\xE2\xB8\xF6\xC3\xFC\xC1\xEE\xA3\xBA" /* 没有这个命令： */, subject});
    case Code::empty_command:
      return say({"an empty command"}, {"\xC3\xFC\xC1\xEE\xCA\xC7\xBF\xD5\xB5\xC4" /* 命令是空的 */});
    case Code::no_command:
      return say({"--json, --dry-run, --check, --purge and --force go with a command"}, {"--json\xA1\xA2--dry-run\xA1\xA2--check\xA1\xA2--purge \xBA\xCD --force \xD2\xAA\xBA\xCD\xC3\xFC\xC1\xEE\xD2\xBB\xC6\xF0\xD3\xC3" /* --json、--dry-run、--check、--purge 和 --force 要和命令一起用 */});
    default:
      return Text(subject);
  }
}

Text no_memory() {
  return say({"error: the market document is too large for the memory available; nothing was changed"},
             {"\xB4\xED\xCE\xF3\xA3\xBA\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCC\xAB\xB4\xF3\xA3\xAC\xBF\xC9\xD3\xC3\xC4\xDA\xB4\xE6\xB7\xC5\xB2\xBB\xCF\xC2\xA3\xBB\xCA\xB2\xC3\xB4\xD2\xB2\xC3\xBB\xD3\xD0\xB8\xC4" /* 错误：市场配置文件太大，可用内存放不下；什么也没有改 */});
}

}  // namespace messages::cli
