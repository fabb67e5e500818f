// The control operations in memory: the window's own lists (app::MarketLists)
// with the check boxes and caption of a FakeHost, for logic that needs only
// the operations and no window.
#pragma once

#include "app/main_window.h"
#include "support/fake_host.h"

namespace testing_support {

struct FakeWidgets {
  app::MarketLists lists;
  FakeHost host;
};

class FakeControls : private FakeWidgets, public app::WindowControls {
 public:
  FakeControls() : WindowControls(FakeWidgets::lists, FakeWidgets::host) {}
  FakeControls(const FakeControls&) = delete;
  FakeControls& operator=(const FakeControls&) = delete;

  app::MarketLists& lists() { return FakeWidgets::lists; }
  FakeHost& host() { return FakeWidgets::host; }
};

}  // namespace testing_support
