// The commands in one table, which both the dispatch and the help read.
// The Chinese literals are code page 936 bytes, each followed by its Chinese.
// clang-format off
#include <algorithm>

#include "cli/command.h"

namespace cli::detail {
namespace {

constexpr std::string_view kCodesEnglish = "CODE...";
constexpr std::string_view kCodesChinese = "\xB4\xFA\xC2\xEB..." /* 代码... */;

constexpr CommandSpec kCommands[] = {
    {"list", &list, CommandSpec::Operands::none, false, false, false, "",
     "every market: its code, state (in use, trimmed, hidden), name, size of DATA\\<code>",
     "\xC1\xD0\xB3\xF6\xC3\xBF\xB8\xF6\xCA\xD0\xB3\xA1\xA3\xBA\xB4\xFA\xC2\xEB\xA1\xA2\xD7\xB4\xCC\xAC\xA3\xA8in use \xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xA3\xACtrimmed \xD2\xD1\xBE\xAB\xBC\xF2\xA3\xAChidden \xD2\xFE\xB2\xD8\xA3\xA9\xA1\xA2\xC3\xFB\xB3\xC6\xA1\xA2" "DATA\\<\xB4\xFA\xC2\xEB> \xB5\xC4\xB4\xF3\xD0\xA1" /* 列出每个市场：代码、状态（in use 正在使用，trimmed 已精简，hidden 隐藏）、名称、DATA\<代码> 的大小 */},
    {"trim", &moves, CommandSpec::Operands::codes, true, true, false, kCodesEnglish,
     "trims each market named that is in use",
     "\xBE\xAB\xBC\xF2\xB8\xF8\xB3\xF6\xB5\xC4\xA1\xA2\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xCA\xD0\xB3\xA1" /* 精简给出的、正在使用的市场 */},
    {"restore", &moves, CommandSpec::Operands::codes, false, true, false, kCodesEnglish,
     "puts each market named that is trimmed back in use",
     "\xBB\xD6\xB8\xB4\xB8\xF8\xB3\xF6\xB5\xC4\xA1\xA2\xD2\xD1\xB1\xBB\xBE\xAB\xBC\xF2\xB5\xC4\xCA\xD0\xB3\xA1" /* 恢复给出的、已被精简的市场 */},
    {"ensure", &moves, CommandSpec::Operands::codes, true, true, false, kCodesEnglish,
     "afterwards exactly the markets named are in use",
     "\xD6\xAE\xBA\xF3\xD5\xFD\xD4\xDA\xCA\xB9\xD3\xC3\xB5\xC4\xC7\xA1\xBA\xC3\xCA\xC7\xB8\xF8\xB3\xF6\xB5\xC4\xCA\xD0\xB3\xA1" /* 之后正在使用的恰好是给出的市场 */},
    {"im", &im, CommandSpec::Operands::one, false, true, true, "block|allow",
     "block: the instant-messaging component is not started (the check box checked); allow: it is (on and off "
     "mean block and allow)",
     "block\xA3\xBA\xB2\xBB\xC6\xF4\xB6\xAF\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xD7\xE9\xBC\xFE\xA3\xA8\xBC\xB4\xB9\xB4\xD1\xA1\xA1\xB0\xBD\xFB\xD6\xB9\xBC\xB4\xCA\xB1\xCD\xA8\xD1\xB6\xA1\xB1\xA3\xA9\xA3\xBB" "allow\xA3\xBA\xC6\xF4\xB6\xAF\xCB\xFC\xA3\xA8on \xBA\xCD off \xB7\xD6\xB1\xF0\xCD\xAC block \xBA\xCD allow\xA3\xA9" /* block：不启动即时通讯组件（即勾选“禁止即时通讯”）；allow：启动它（on 和 off 分别同 block 和 allow） */},
    {"reset", &reset, CommandSpec::Operands::none, false, true, true, "",
     "puts the market document back as it was before Tarnwick first changed it",
     "\xB0\xD1\xCA\xD0\xB3\xA1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xBB\xD6\xB8\xB4\xCE\xAA Tarnwick \xB5\xDA\xD2\xBB\xB4\xCE\xD0\xDE\xB8\xC4\xCB\xFC\xD6\xAE\xC7\xB0\xB5\xC4\xD1\xF9\xD7\xD3" /* 把市场配置文件恢复为 Tarnwick 第一次修改它之前的样子 */},
    {"history", &history, CommandSpec::Operands::none, false, false, false, "",
     "the record of the changes made in the folder",
     "\xC1\xD0\xB3\xF6\xD4\xDA\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xD7\xF6\xB9\xFD\xB5\xC4\xD0\xDE\xB8\xC4" /* 列出在这个文件夹中做过的修改 */},
};

// The help's column for what a command does: its name and operands padded
// to it (a Chinese character, two bytes of code page 936, takes two columns).
constexpr std::size_t kHelpColumn = 23;

}  // namespace

std::span<const CommandSpec> commands() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandSpec& c) { return c.name == name; });
  return found == std::end(kCommands) ? nullptr : &*found;
}

textops::Text commands_help(bool chinese) {
  textops::Text out;
  for (const CommandSpec& c : kCommands) {
    std::string_view operands = c.operand_words;
    if (chinese && operands == kCodesEnglish) operands = kCodesChinese;
    textops::Text head = textops::text_join({"  ", c.name, operands.empty() ? "" : " ", operands});
    head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
    out += textops::text_join({head, chinese ? c.help_chinese : c.help_english, "\n"});
  }
  return out;
}

}  // namespace cli::detail
