// The command line run in this process on a small host folder, as a script
// runs it: what it refuses, what it prints, the status it ends with and the
// bytes left on disk. The same cases hold on Linux and under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "hostcfg/change_record.h"
#include "hostcfg/im_switch.h"
#include "nlohmann/json.hpp"
#include "support/host_fixture.h"
#include "support/market_xml.h"
#include "support/unwritable.h"
#include "textops/codepage.h"

#ifdef _WIN32
constexpr bool kWindows = true;
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
constexpr bool kWindows = false;
#endif

namespace cli {
namespace {

using testing_support::market_document;
using testing_support::read_bytes;
using testing_support::section;
namespace fs = std::filesystem;

class Lines : public Console {
 public:
  void out(std::string_view line) override { out_.emplace_back(line); }
  void err(std::string_view line) override { err_.emplace_back(line); }
  void use_bom(bool bom) override { bom_ = bom; }
  std::vector<std::string> out_, err_;
  bool bom_ = false;
};

std::string utf8(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

// The document held while a command would read it: on Windows by another
// program that shares nothing; elsewhere by another copy of this program
// holding its writers' lock.
class HeldDocument {
 public:
#ifdef _WIN32
  explicit HeldDocument(const fs::path& document) : held_(std::make_unique<testing_support::Unreadable>(document)) {}
  static constexpr const char* kCode = "document_in_use";

 private:
  std::unique_ptr<testing_support::Unreadable> held_;
#else
  explicit HeldDocument(const fs::path& document) : fd_(::open(document.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_TRUE(fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0);
  }
  ~HeldDocument() { ::close(fd_); }
  HeldDocument(const HeldDocument&) = delete;
  HeldDocument& operator=(const HeldDocument&) = delete;
  static constexpr const char* kCode = "busy";

 private:
  int fd_;
#endif
};

class RunTest : public testing_support::HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    put_market_document(document("SH SZ"));
    put_script(std::string(hostcfg::kTwoLineScript));
    put_data_folder("SH");
  }
  static std::string sections() { return section("SH", "上海") + section("SZ", "深圳") + section("HK", "香港"); }
  static std::string document(std::string_view markets) { return market_document(markets, sections()); }
  // Runs the command line with `args` (after --folder); its status.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--folder", utf8(root_)});
    console = Lines();
    return cli::run(parse(args), console);
  }
  fs::path original() const { return market_path().parent_path() / "Market.xml.tarnwick-original"; }
  fs::path log() const { return market_path().parent_path() / "Market.xml.tarnwick-log"; }
  Lines console;
};

// A document held by another program when it is read, or written by another
// copy of this program, is there and may be read later: exit 4, as when it is
// held at a write, told on one line.
TEST_F(RunTest, ADocumentHeldWhenReadIsToldAsHeldNotAsUnusable) {
  auto held = std::make_unique<HeldDocument>(market_path());
  const int status = run({"--wait", "0", "--json", "trim", "SH"});
  held.reset();
  EXPECT_EQ(status, kWriteFailed);
  ASSERT_EQ(console.err_.size(), 1u);
  EXPECT_EQ(console.err_[0].find('\n'), std::string::npos) << console.err_[0];
  ASSERT_EQ(console.out_.size(), 1u);
  EXPECT_NE(console.out_[0].find(std::string("\"code\":\"") + HeldDocument::kCode + "\""), std::string::npos)
      << console.out_[0];
  EXPECT_EQ(read_bytes(market_path()), document("SH SZ"));
}

// A stop (Ctrl+C, or TERM) while the run waits for another copy of this
// program changes nothing, and ends the run with that said.
TEST_F(RunTest, AStopWhileWaitingForTheLockChangesNothing) {
  auto held = std::make_unique<HeldDocument>(market_path());
  std::stop_source stop;
  stop.request_stop();
  const std::vector<std::string> args{"--folder", utf8(root_), "--wait", "600", "--json", "trim", "SH"};
  const int status = cli::run(parse(args), console, stop.get_token());
  held.reset();
  EXPECT_EQ(status, kWriteFailed);
  ASSERT_EQ(console.out_.size(), 1u);
  EXPECT_NE(console.out_[0].find("\"code\":\"interrupted\""), std::string::npos) << console.out_[0];
  EXPECT_EQ(read_bytes(market_path()), document("SH SZ"));
  EXPECT_TRUE(fs::exists(data_path("SH")));
}

// The log may only be a new file or one this program keeps its records in:
// nothing else is written to, or cut, whatever --log names.
TEST_F(RunTest, TheLogIsNeverAFileThatHoldsSomethingElse) {
  const std::string big(600 * 1024, 'x');  // past the size at which a log is cut
  put("notes.txt", big);
  put("DATA/SH/day/keep.log", "k");
  put("cfg/system/simpleconfig/Market.xml.tarnwick-original", document("SH SZ HK"));
  put("cfg/system/dzh_main/dzhmain.ds.tarnwick-original", std::string(hostcfg::kOneLineScript));
  const struct {
    const char* what;
    fs::path log;
  } refused[] = {
      {"the market document", market_path()},
      {"the market document, in another letter case", market_path().parent_path() / "MARKET.XML"},
      {"the start script", script_path()},
      {"the original copy", original()},
      {"the start script's original copy", script_path().parent_path() / "dzhmain.ds.tarnwick-original"},
      {"a file in DATA", root_ / "DATA/SH/day/keep.log"},
      {"a new file in DATA", root_ / "DATA/new.log"},
      {"a file that holds no record", root_ / "notes.txt"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string before = fs::exists(c.log) ? read_bytes(c.log) : std::string();
    EXPECT_EQ(run({"--log", utf8(c.log), "--json", "trim", "SH"}), kUsage);
    ASSERT_EQ(console.out_.size(), 1u);
    EXPECT_NE(console.out_[0].find("\"code\":\"bad_log\""), std::string::npos) << console.out_[0];
    EXPECT_EQ(fs::exists(c.log) ? read_bytes(c.log) : std::string(), before);
    EXPECT_EQ(read_bytes(market_path()), document("SH SZ")) << "nothing changed";
  }
  EXPECT_EQ(read_bytes(root_ / "notes.txt"), big);

  // A new file, then the same file again: records, one after the other.
  const fs::path mine = root_ / "changes.log";
  EXPECT_EQ(run({"--log", utf8(mine), "trim", "SH"}), kDone);
  EXPECT_EQ(run({"--log", utf8(mine), "trim", "SZ"}), kDone);
  auto history = hostcfg::read_history(testing_support::host_path(mine));
  ASSERT_TRUE(history);
  ASSERT_EQ(history->records.size(), 2u);
  EXPECT_EQ(history->records[1].action, "trim SZ");
}

// A name or code read from the document never moves the terminal's cursor
// nor forges a line of the listing: control characters show escaped.
TEST_F(RunTest, TextOutputShowsControlCharactersEscaped) {
  put_market_document(market_document("SH", section("SH", "red\x1b[31m\nSZ\tin use") + section("S\x7fZ", "x")));
  EXPECT_EQ(run({"list"}), kDone);
  ASSERT_EQ(console.out_.size(), 2u) << "one line a market";
  for (const std::string& line : console.out_) {
    EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char c) { return c == '\t'; }), 3) << line;
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
      return c != '\t' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
    })) << line;
  }
  EXPECT_NE(console.out_[0].find("red\\x1B[31m\\x0ASZ\\x09in use"), std::string::npos) << console.out_[0];
  EXPECT_EQ(console.out_[1].substr(0, 6), "S\\x7FZ");

  EXPECT_EQ(run({"trim", "SH"}), kDone);
  EXPECT_EQ(run({"history"}), kDone);
  ASSERT_EQ(console.out_.size(), 1u);
  EXPECT_EQ(console.out_[0].find('\x1b'), std::string::npos);
}

// A first byte of a double-byte character with a control byte after it has
// no second byte: shown as its value, it takes neither the escape's
// backslash nor a tab of the listing into one character on the screen.
TEST_F(RunTest, AFirstByteBeforeAControlByteShowsAsItsValue) {
  const auto with_name = [](const std::string& code, const std::string& bytes) {
    return "<section name=\"" + code + "\">\r\n  <entry name=\"name\" type=\"STRING\">" + bytes +
           "</entry>\r\n</section>\r\n";
  };
  put_market_document(market_document("SH SZ", with_name("SH", "\xC9\xCF\xB1\tX") + with_name("SZ", "A\xFE\n")));
  EXPECT_EQ(run({"list"}), kDone);
  ASSERT_EQ(console.out_.size(), 2u);
  EXPECT_NE(console.out_[0].find("\t\xC9\xCF\\xB1\\x09X\t"), std::string::npos) << console.out_[0];
  EXPECT_NE(console.out_[1].find("\tA\\xFE\\x0A\t"), std::string::npos) << console.out_[1];
  for (const std::string& line : console.out_) {
    const std::string shown = textops::cp936_to_utf8_for_display(line);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\t'), 3) << shown;
    EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos) << "nothing left to show as U+FFFD: " << shown;
  }
}

// JSON is read by parsers, which refuse a byte order mark: --bom leaves it out.
TEST_F(RunTest, JsonOutputNeverBeginsWithAByteOrderMark) {
  EXPECT_EQ(run({"--bom", "list"}), kDone);
  EXPECT_TRUE(console.bom_);
  EXPECT_EQ(run({"--bom", "--json", "list"}), kDone);
  EXPECT_FALSE(console.bom_);
}

// A failure the command line has no words of its own for still ends the run
// with why: as a JSON error for a script that reads JSON, and as a line on
// standard error otherwise.
TEST_F(RunTest, AnUnexpectedFailureIsToldInTheOutputAsked) {
  class FailsOnce : public Lines {
   public:
    void out(std::string_view line) override {
      if (!failed_) {
        failed_ = true;
        throw std::runtime_error("the console went away");
      }
      Lines::out(line);
    }

   private:
    bool failed_ = false;
  };
  for (const bool json : {true, false}) {
    SCOPED_TRACE(json ? "--json" : "text");
    FailsOnce fails;
    std::vector<std::string> args{"--folder", utf8(root_), "list"};
    if (json) args.insert(args.begin(), "--json");
    EXPECT_EQ(cli::run(parse(args), fails), kUnusable);
    if (json) {
      ASSERT_EQ(fails.out_.size(), 1u);
      const auto report = nlohmann::json::parse(fails.out_[0]);
      ASSERT_EQ(report["errors"].size(), 1u) << fails.out_[0];
      EXPECT_EQ(report["errors"][0]["code"], "unexpected_failure");
      EXPECT_EQ(report["status"], kUnusable);
    }
    ASSERT_FALSE(fails.err_.empty());
    EXPECT_NE(fails.err_.back().find("the console went away"), std::string::npos) << fails.err_.back();
  }
  EXPECT_EQ(read_bytes(market_path()), document("SH SZ"));
}

// What reset is for: a document missing, emptied or cut short, with the
// original copy beside it, is put back whole.
TEST_F(RunTest, ResetPutsBackADocumentThatIsMissingEmptyOrCutShort) {
  ASSERT_EQ(run({"trim", "SH"}), kDone);
  const std::string as_it_was = document("SH SZ");
  ASSERT_EQ(read_bytes(original()), as_it_was);
  const struct {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"missing", [&] { fs::remove(market_path()); }},
      {"empty", [&] { put_market_document(""); }},
      {"cut short", [&] { put_market_document(as_it_was.substr(0, as_it_was.size() / 2)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    EXPECT_EQ(run({"--dry-run", "reset"}), kDone);
    EXPECT_EQ(run({"reset"}), kDone) << (console.err_.empty() ? "" : console.err_[0]);
    EXPECT_EQ(read_bytes(market_path()), as_it_was);
  }
}

// A missing document is named as this platform writes paths.
TEST_F(RunTest, AMissingDocumentIsNamedInThePlatformsOwnForm) {
  fs::remove(market_path());
  EXPECT_EQ(run({"list"}), kUnusable);
  ASSERT_EQ(console.err_.size(), 1u);
  const std::string path = kWindows ? "cfg\\system\\simpleconfig\\Market.xml" : "cfg/system/simpleconfig/Market.xml";
  EXPECT_NE(console.err_[0].find("there is no " + path), std::string::npos) << console.err_[0];
}

// The help's usage lines name the program as a user of this platform runs
// it: tarnwick-cli.exe on Windows (tarnwick.exe being the window), tarnwick
// on Linux.
TEST_F(RunTest, TheHelpNamesTheProgramAsThisPlatformRunsIt) {
  const std::string program = kWindows ? "tarnwick-cli.exe" : "tarnwick";
  EXPECT_EQ(run({"--help"}), kDone);
  std::string help;
  for (const std::string& line : console.out_) help += line + "\n";
  EXPECT_NE(help.find("Usage: " + program + " [OPTION...] [COMMAND [CODE...]]\n"), std::string::npos) << help;
  EXPECT_NE(help.find(testing_support::cp936("用法：") + program + " ["), std::string::npos) << help;
}

}  // namespace
}  // namespace cli
