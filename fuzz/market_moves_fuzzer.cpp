// Loads an arbitrary market document into a scratch host folder and applies a
// sequence of trims and restores through the window logic. After every move:
// the file on disk is the original document with nothing changed but the
// content of its complete markets entry (zero bytes, tabs, line ends and
// unterminated entries included), the document held is the one on disk, the
// two lists together hold every listed row exactly once (and a move that would
// change the markets list but could not be written leaves both lists as they
// were), and nothing outside DATA's folder for the trimmed code has been
// touched.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/main_window.h"
#include "fuzz/input.h"
#include "fuzz/reference_text.h"
#include "hostcfg/market_document.h"
#include "hostcfg/market_moves.h"
#include "hostcfg/markets_list.h"
#include "tests/support/fake_host.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using app::ListBox;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

using testing_support::read_bytes;
using testing_support::write_bytes;

// A scratch folder in memory where there is one: every move writes and syncs.
const fs::path& scratch() {
  static const fs::path root = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("tarnwick-fuzz-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
  }();
  return root;
}

fs::path host() { return scratch() / "host"; }
fs::path market() { return host() / "cfg/system/simpleconfig/Market.xml"; }

bool plain_code(const std::string& code) {
  return !code.empty() && code.size() < 16 &&
         std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c); });
}

void check_sentinels() {
  if (read_bytes(scratch() / "outside/keep.dat") != "k") fail("a file outside the host folder changed");
  if (read_bytes(host() / "keep.txt") != "k") fail("a file in the host folder changed");
  if (read_bytes(host() / "DATA/keep.txt") != "k") fail("a file directly in DATA changed");
  if (!fs::is_directory(host() / "DATA")) fail("DATA itself was removed");
}

std::vector<std::string> rows_of(const app::MarketLists& lists, ListBox list) {
  std::vector<std::string> rows;
  rows.reserve(lists.count(list));
  for (int i = 0; i < lists.count(list); ++i) rows.emplace_back(lists.row(list, i));
  return rows;
}

std::vector<std::string> all_rows(const app::MarketLists& lists) {
  std::vector<std::string> rows = rows_of(lists, app::kInUseList);
  const auto more = rows_of(lists, app::kTrimmedList);
  rows.insert(rows.end(), more.begin(), more.end());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Where the content of the complete markets entry lies in `bytes`, found by
// the plain model in the text before the first zero byte: 1-based start and
// the position of the "</entry>" that must be the first "<" after the tag.
std::optional<std::pair<int, int>> complete_entry(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\0'));
  const int open = reference::find(text, std::string(hostcfg::kMarketsEntry), std::nullopt, true);
  if (open <= 0) return std::nullopt;
  const int content = open + static_cast<int>(hostcfg::kMarketsEntry.size());
  const int close = reference::find(text, "<", content, false);
  if (close <= 0 || reference::find(reference::mid(text, close, 8), "</entry>", std::nullopt, true) != 1)
    return std::nullopt;
  return std::pair{content, close};
}

// The document with `list` as the content of its complete markets entry.
std::string expected_document(const std::string& original, const std::string& list) {
  const auto entry = complete_entry(original);
  if (!entry) return original;
  return original.substr(0, entry->first - 1) + list + original.substr(entry->second - 1);
}

// The code of a row's market, as its section gives it; empty for none.
std::string code_at(const app::MarketLists& lists, ListBox list, int row) {
  const auto code = lists.code(list, row);
  return code ? std::string(*code) : std::string();
}

// A fresh host folder holding `bytes` as its document, with files beside it,
// in DATA and outside the folder that no move may touch, and a link in DATA
// that leads outside.
void lay_out_host(const std::string& bytes) {
  std::error_code ec;
  fs::remove_all(host(), ec);
  write_bytes(scratch() / "outside/keep.dat", "k");
  write_bytes(host() / "keep.txt", "k");
  write_bytes(host() / "DATA/keep.txt", "k");
  write_bytes(market(), bytes);
  fs::create_directory_symlink(scratch() / "outside", host() / "DATA/LNK", ec);
}

// The moves of one input on the document `bytes`, each checked as it ends.
struct Run {
  testing_support::FakeHost& front;
  app::MainWindow& window;
  const std::string& bytes;
  const std::vector<std::string> rows_before;
  std::string on_disk_expected;

  // The lists as they were before the move, and one failure told more.
  void check_undone_and_told(const std::vector<std::string>& in_use, const std::vector<std::string>& trimmed,
                             std::size_t failures, const std::string& what) {
    const app::MarketLists& lists = window.lists();
    if (rows_of(lists, app::kInUseList) != in_use || rows_of(lists, app::kTrimmedList) != trimmed)
      fail((what + " was not undone").c_str());
    if (front.failures.size() != failures + 1) fail((what + " was not told").c_str());
  }

  // A double-click on a row picked by `step`, the purge box toggled first
  // when it says so.
  void move(std::uint8_t step) {
    app::MarketLists& lists = window.lists();
    const ListBox list = step & 1 ? app::kTrimmedList : app::kInUseList;
    if (step & 2) front.set_checked(app::kPurgeBox, !front.is_checked(app::kPurgeBox));
    // Now and then the file is rewritten with the very same bytes, as another
    // program saving it unchanged would: that is no change.
    if ((step & 0xC0) == 0xC0) write_bytes(market(), read_bytes(market()));
    const int count = lists.count(list);
    const int row = count == 0 ? -1 : (step >> 2) % count;
    const std::vector<std::string> in_use = rows_of(lists, app::kInUseList);
    const std::vector<std::string> trimmed = rows_of(lists, app::kTrimmedList);
    const std::string code = code_at(lists, list, row);
    const std::string list_before(window.session().document().markets_list().text());
    const std::size_t failures = front.failures.size();
    lists.user_selected(list, row);
    window.on_list_double_clicked(list);
    if (!front.run_until([&] { return !window.busy(); })) fail("a move never ended");

    // A code that cannot stand in the list as one whole code is refused and
    // told: nothing moves, nothing is written.
    const bool refused = row >= 0 && hostcfg::code_refusal(code).has_value();
    if (refused) check_undone_and_told(in_use, trimmed, failures, "a row whose code was refused");
    const bool named_a_code = row >= 0 && !refused;
    // A trim of a code not in use, or a restore of one in use, leaves the list
    // as it is: nothing to write, and nothing to tell.
    const bool changes_list =
        named_a_code && hostcfg::MarketsList(list_before).contains(code) == (list == app::kInUseList);
    const bool recorded = named_a_code && complete_entry(bytes).has_value();
    if (recorded)
      on_disk_expected = expected_document(bytes, std::string(window.session().document().markets_list().text()));
    if (read_bytes(market()) != on_disk_expected)
      fail("the document on disk is not the original with a new markets entry");
    if (window.session().document().document_bytes() != on_disk_expected)
      fail("the document held differs from the one on disk");
    if (all_rows(lists) != rows_before) fail("a row was lost or duplicated");
    if (changes_list && !recorded) check_undone_and_told(in_use, trimmed, failures, "a move that could not be written");
    check_sentinels();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Input in(data, size);
  const int moves = in.byte() % 16;
  std::vector<std::uint8_t> plan;
  plan.reserve(moves);
  for (int i = 0; i < moves; ++i) plan.push_back(in.byte());
  const std::string bytes = in.rest();
  lay_out_host(bytes);

  std::string host_dir = host().string();
  std::replace(host_dir.begin(), host_dir.end(), '/', '\\');
  testing_support::FakeHost front;
  app::MainWindow window(front, host_dir);
  window.fill_main_window();
  if (front.caption != "Tarnwick") {
    if (read_bytes(market()) != bytes) fail("an unusable document was changed");
    return 0;
  }
  for (const ListBox list : {app::kInUseList, app::kTrimmedList}) {
    for (int row = 0; row < window.lists().count(list); ++row) {
      const std::string code = code_at(window.lists(), list, row);
      if (plain_code(code)) write_bytes(host() / "DATA" / code / "day/1.dat", "d");
    }
  }
  Run run{front, window, bytes, all_rows(window.lists()), bytes};
  for (const std::uint8_t step : plan) run.move(step);
  return 0;
}
