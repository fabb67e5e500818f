// The window contract (tests/support/window_contract.h) against the Win32
// window under Wine: one test per scenario, Win32/WindowContract.Holds/<name>.
#include <gtest/gtest.h>

#include "support/window_contract.h"
#include "win32_window_driver.h"

namespace testing_support::window {
namespace {

class WindowContract : public ::testing::TestWithParam<const Scenario*> {};

TEST_P(WindowContract, Holds) {
  Checks checks;
  {
    // Declared before the driver so that it is destroyed after it.
    const TerminalFolder folder;
    Win32Driver driver(folder);
    Scene scene{folder, driver, checks};
    GetParam()->run(scene);
  }
  for (const auto& note : checks.notes()) std::printf("%s\n", note.c_str());
  // ADD_FAILURE does not end the test, so every broken check is reported separately.
  for (const auto& failure : checks.failures()) ADD_FAILURE() << failure;
}

// The pointers are used after this returns, so window_scenarios() must refer to a list that
// outlives the tests, not a temporary.
std::vector<const Scenario*> all_scenarios() {
  std::vector<const Scenario*> all;
  for (const Scenario& scenario : window_scenarios()) all.push_back(&scenario);
  return all;
}

// GoogleTest needs these names unique, non-empty and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Win32, WindowContract, ::testing::ValuesIn(all_scenarios()),
                         [](const ::testing::TestParamInfo<const Scenario*>& info) { return info.param->name; });

}  // namespace
}  // namespace testing_support::window
