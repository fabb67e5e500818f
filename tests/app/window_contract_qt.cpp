// The window contract (tests/support/window_contract.h) against the Qt window
// on the offscreen platform.
#include "window_contract_qt.h"

#include <QTest>
#include <string>

#include "qt_window_driver.h"
#include "support/window_contract.h"

using testing_support::window::Checks;
using testing_support::window::QtDriver;
using testing_support::window::Scene;
using testing_support::window::TerminalFolder;
using testing_support::window::window_scenarios;

// A row carries only the scenario's position in window_scenarios(); contract() indexes the list
// with it again, so the order must be the same on both calls.
void QtWindowContract::contract_data() {
  QTest::addColumn<int>("scenario");
  int index = 0;
  for (const auto& scenario : window_scenarios()) QTest::newRow(scenario.name) << index++;
}

void QtWindowContract::contract() {
  QFETCH(int, scenario);
  Checks checks;
  {
    // Leaving this block destroys the driver before the folder it was given, and both before
    // results are reported; checks is declared outside to outlive them.
    const TerminalFolder folder;
    QtDriver driver(folder);
    Scene scene{folder, driver, checks};
    window_scenarios()[static_cast<std::size_t>(scenario)].run(scene);
  }
  for (const auto& note : checks.notes()) qInfo("%s", note.c_str());
  // Each in full: a failure can show a whole document.
  for (const auto& failure : checks.failures()) qWarning("%s", failure.c_str());
  // Built on passing runs too, hence the guard: front() on an empty list is undefined.
  const std::string broken = std::to_string(checks.failures().size()) + " broken, the first: " +
                             (checks.failures().empty() ? std::string() : checks.failures().front());
  // QVERIFY2 returns on failure, so it follows the printing.
  QVERIFY2(checks.failures().empty(), broken.c_str());
}

QTEST_MAIN(QtWindowContract)
