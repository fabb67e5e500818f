// Loads an arbitrary market document into a scratch host folder and applies a
// sequence of trims and restores. After every move: the file on disk is the
// original document with only the content of its markets entry changed, the
// two lists together hold every listed item exactly once, and nothing outside
// DATA's folder for the trimmed code has been touched.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz/input.h"
#include "fuzz/reference_text.h"
#include "hostcfg/market_document.h"
#include "tests/support/fake_controls.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using hostcfg::ListBox;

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
    const fs::path dir = base / ("tarnwick-fuzz-" + std::to_string(getpid()));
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

std::vector<std::string> all_rows(testing_support::FakeControls& controls) {
  std::vector<std::string> rows = controls.at(ListBox::列表框1).rows;
  const auto& more = controls.at(ListBox::列表框2).rows;
  rows.insert(rows.end(), more.begin(), more.end());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The document with `list` as its markets entry, found by the plain model.
std::string expected_document(const std::string& original, const std::string& list) {
  const int open = reference::find(original, std::string(hostcfg::kMarketsEntry), std::nullopt, true);
  if (open <= 0) return original;
  const int content = open + static_cast<int>(hostcfg::kMarketsEntry.size());
  const int close = reference::find(original, "</entry>", content, true);
  if (close <= 0) return original;
  return original.substr(0, content - 1) + list + original.substr(close - 1);
}

std::string code_of(const std::string& item) {
  const auto pieces = reference::split(item, std::string(100, ' '), std::nullopt);
  return pieces.size() == 2 ? pieces[1] : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Input in(data, size);
  const int moves = in.byte() % 16;
  std::vector<std::uint8_t> plan;
  for (int i = 0; i < moves; ++i) plan.push_back(in.byte());
  const std::string bytes = in.rest();

  std::error_code ec;
  fs::remove_all(host(), ec);
  write_bytes(scratch() / "outside/keep.dat", "k");
  write_bytes(host() / "keep.txt", "k");
  write_bytes(host() / "DATA/keep.txt", "k");
  write_bytes(market(), bytes);
  fs::create_directory_symlink(scratch() / "outside", host() / "DATA/LNK", ec);

  std::string host_dir = host().string();
  std::replace(host_dir.begin(), host_dir.end(), '/', '\\');
  hostcfg::MarketConfig config{hostcfg::HostFolder(host_dir)};
  testing_support::FakeControls controls;
  const auto lists = config.load_markets();
  if (!lists) {
    if (read_bytes(market()) != bytes) fail("an unusable document was changed");
    return 0;
  }
  for (const auto& row : lists->in_use) controls.list_add_item(ListBox::列表框1, row);
  for (const auto& row : lists->trimmed) controls.list_add_item(ListBox::列表框2, row);
  for (const auto& row : all_rows(controls)) {
    const std::string code = code_of(row);
    if (plain_code(code)) write_bytes(host() / "DATA" / code / "day/1.dat", "d");
  }
  const std::vector<std::string> rows_before = all_rows(controls);
  const std::string original = textops::bytes_to_text(bytes);
  std::string on_disk_expected = bytes;

  for (const std::uint8_t step : plan) {
    const ListBox list = step & 1 ? ListBox::列表框2 : ListBox::列表框1;
    if (step & 2) controls.set_checked(hostcfg::CheckBox::选择框1, !controls.is_checked(hostcfg::CheckBox::选择框1));
    const int count = static_cast<int>(controls.at(list).rows.size());
    const int row = count == 0 ? -1 : (step >> 2) % count;
    controls.select(list, row);
    const std::string moved = controls.list_item_text(list, row);
    if (list == ListBox::列表框1)
      config.trim_market(controls);
    else
      config.restore_market(controls);

    if (row >= 0 && !code_of(moved).empty()) on_disk_expected = expected_document(original, config.markets_list());
    if (read_bytes(market()) != on_disk_expected)
      fail("the document on disk is not the original with a new markets entry");
    if (config.market_document() != on_disk_expected.substr(0, on_disk_expected.find('\0')))
      fail("the document in memory differs from the one on disk");
    if (all_rows(controls) != rows_before) fail("a row was lost or duplicated");
    check_sentinels();
  }
  return 0;
}
