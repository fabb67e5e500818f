// The command line's words in each language: in Chinese every outcome, usage
// error and result line holds Chinese and no English phrase; in English none
// holds a Chinese character it was not given. Told through the one table, as
// the program tells them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <string>
#include <vector>

#include "hostcfg/market_moves.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "textops/codepage.h"

namespace messages {
namespace {

using hostcfg::Code;
using textops::Text;

// The other tests of this program compare English words: English, whatever
// the user's language.
class English : public testing::Environment {
 public:
  void SetUp() override { cli::speak_for_test(false); }
  void TearDown() override { cli::speak_for_test(std::nullopt); }
};
[[maybe_unused]] testing::Environment* const kEnglish = testing::AddGlobalTestEnvironment(new English);

// The language spoken while it lives; English again after.
class Speaking {
 public:
  explicit Speaking(bool chinese) { cli::speak_for_test(chinese); }
  ~Speaking() { cli::speak_for_test(false); }
  Speaking(const Speaking&) = delete;
  Speaking& operator=(const Speaking&) = delete;
};

bool has_chinese(std::string_view cp936) {
  return std::any_of(cp936.begin(), cp936.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x81; });
}

// Two English words running, in the UTF-8 form (where no byte of a Chinese
// character is a letter, as the second byte in code page 936 may be).
bool has_english_phrase(std::string_view cp936) {
  static const std::regex phrase("[A-Za-z]{2,} [a-z]{2,}");
  return std::regex_search(textops::cp936_to_utf8_for_display(cp936), phrase);
}

// Every outcome the command line can tell but done and the purges' (which
// are the purge's line, below), with a code, a path and a reason.
std::vector<hostcfg::Outcome> every_outcome() {
  std::vector<hostcfg::Outcome> all;
  for (int i = 0; i <= static_cast<int>(Code::unreadable_records); ++i) {
    const auto code = static_cast<Code>(i);
    if (code == Code::done || code == Code::purge_left || code == Code::purge_refused) continue;
    hostcfg::Outcome o;
    o.code = code;
    // A usage error's words are composed as the arguments are read.
    o.subject = cli::usage_words(code, "SH");
    o.path = "C:\\T\\cfg\\system\\simpleconfig\\Market.xml";
    o.reason = std::error_code(EACCES, std::generic_category());
    o.count = 2;
    all.push_back(o);
  }
  return all;
}

hostcfg::DataPurge purge(bool tried, std::uint64_t left, std::error_code refused = {}) {
  hostcfg::DataPurge p;
  p.code = "SH";
  p.folder = "C:\\T\\DATA\\SH";
  p.tried = tried;
  p.refused = refused;
  p.in_use_code = refused ? "HK" : "";
  platform::RemoveOutcome removal;
  removal.removed = 3;
  removal.left = left;
  removal.first_left = "C:\\T\\DATA\\SH\\.keep";
  removal.first_reason = left ? platform::file_errc::dot_name : std::error_code();
  p.removal = removal;
  return p;
}

// The lines a run prints of its results, one of each kind.
std::vector<Text> every_result_line() {
  hostcfg::DataPurge planned;
  planned.code = "SH";
  return {cli::moved(false, true, "SH", "SH"),
          cli::moved(true, false, "SH", "SH"),
          cli::purged(planned),
          cli::purged(purge(false, 0)),
          cli::purged(purge(true, 1)),
          cli::purged(purge(false, 1)),
          cli::purged(purge(false, 1, platform::file_errc::in_use_folder)),
          cli::original_kept("/t/Market.xml.tarnwick-original"),
          cli::script_original_kept("/t/dzhmain.ds.tarnwick-original"),
          cli::reset_done(true, "/t/o"),
          cli::reset_done(false, "/t/o"),
          cli::script_reset_done(false, "/t/o"),
          cli::no_history("/t/log"),
          cli::im_set(false, true),
          cli::im_set(true, false),
          cli::nothing_to_do(),
          cli::listed_size(2048, 0),
          cli::listed_size(2048, 1),
          cli::history_dropped("x();"),
          cli::history_purge("/t/DATA/SH", 1, 2, 3, 4),
          cli::looked_in({}, "/t"),
          cli::looked_in("/usr/bin", "/t"),
          cli::misused(Code::bad_operand, "im", "block|allow")};
}

TEST(CommandLineLanguage, ChineseHasNoEnglishSentence) {
  const Speaking chinese(true);
  for (const hostcfg::Outcome& o : every_outcome()) {
    const Text words = message(o, Audience::command_line);
    SCOPED_TRACE(std::string(told(o.code).code) + ": " + textops::cp936_to_utf8_for_display(words));
    EXPECT_TRUE(has_chinese(words));
    EXPECT_FALSE(has_english_phrase(words));
  }
  for (const Text& line : every_result_line()) {
    SCOPED_TRACE(textops::cp936_to_utf8_for_display(line));
    EXPECT_TRUE(has_chinese(line));
    EXPECT_FALSE(has_english_phrase(line));
  }
}

TEST(CommandLineLanguage, EnglishHasNoChinese) {
  const Speaking english(false);
  for (const hostcfg::Outcome& o : every_outcome()) {
    const Text words = message(o, Audience::command_line);
    SCOPED_TRACE(std::string(told(o.code).code) + ": " + textops::cp936_to_utf8_for_display(words));
    EXPECT_FALSE(has_chinese(words));
    EXPECT_TRUE(has_english_phrase(words));
  }
  // The check box keeps its own name, which the window shows it by.
  for (const Text& line : every_result_line()) {
    SCOPED_TRACE(textops::cp936_to_utf8_for_display(line));
    const Text name = textops::utf8_to_cp936_for_display("禁止即时通讯");
    Text rest = line;
    if (const std::size_t at = rest.find(name); at != Text::npos) rest.erase(at, name.size());
    EXPECT_FALSE(has_chinese(rest));
  }
}

// The marks that begin the lines of standard error, which the JSON's
// messages are given without.
TEST(CommandLineLanguage, ErrorsBeginWithTheMarkOfTheirLanguage) {
  for (const bool chinese : {false, true}) {
    const Speaking speaking(chinese);
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    EXPECT_EQ(cli::error_mark(), chinese ? textops::utf8_to_cp936_for_display("错误：") : "error: ");
    EXPECT_EQ(cli::no_memory().substr(0, cli::error_mark().size()), cli::error_mark());
    EXPECT_EQ(cli::usage_error("x").substr(0, cli::error_mark().size()), cli::error_mark());
  }
}

}  // namespace
}  // namespace messages
