// The window logic over a host folder, with an in-memory front end: fill it,
// double-click rows as a user would, and read back the lists, the messages
// shown and the bytes on disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/fake_host.h"
#include "support/host_fixture.h"

namespace testing_support {

class WindowTest : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    window = std::make_unique<app::MainWindow>(host, host_root_);
  }
  void TearDown() override {
    window.reset();
    HostFolderTest::TearDown();
  }
  // Lays out `document` as Market.xml and fills the window from it.
  void open(std::string_view document) {
    put_market_document(document);
    window->fill_main_window();
  }
  // A click on row `row` of `list`, then a double-click; waits until the move,
  // a purge included, has been carried out.
  void double_click(app::ListBox list, int row) {
    window->lists().user_selected(list, row);
    window->on_list_double_clicked(list);
    finish();
  }
  // Runs the work the purge worker posts until the window is idle again.
  void finish() {
    ASSERT_TRUE(host.run_until([&] { return !window->busy(); })) << "the move never ended";
  }
  std::vector<std::string> rows(app::ListBox list) const {
    std::vector<std::string> out;
    out.reserve(window->lists().count(list));
    for (int i = 0; i < window->lists().count(list); ++i) out.emplace_back(window->lists().row(list, i));
    return out;
  }
  // The row of `list` whose code is `code`; a failure when there is none.
  int row_of(app::ListBox list, std::string_view code) const {
    const auto all = rows(list);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].ends_with(std::string(100, ' ') + std::string(code))) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no row for " << code;
    return -1;
  }
  std::string on_disk() const { return read_bytes(market_path()); }

  FakeHost host;
  std::unique_ptr<app::MainWindow> window;
};

}  // namespace testing_support
