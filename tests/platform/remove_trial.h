// The table of fixtures on which directory_remove_trial must find exactly what
// the real purge then does: the rows every platform makes
// (remove_trial_test.cpp) and those only one can (remove_trial_posix.cpp,
// remove_trial_win32.cpp).
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace platform::trial {

namespace fs = std::filesystem;

// How the trial (`trial` true) or the purge of `path` is run: by default in
// this process; for permissions that hold only for another user, in a
// process of that user.
using Runner = std::function<RemoveOutcome(bool trial, const Text& path)>;

// A fixture laid out in a folder: what to purge there, or why it cannot be
// made here; and what must be put back afterwards (a mark, a mount, a
// holder), which runs when the test is done with it, failed or not.
struct Made {
  std::string skip;
  std::string relative = "DATA\\SH";  // host form, below the folder
  bool absolute = false;              // `relative` is the whole path
  bool stopped = false;               // both walks asked to stop before they begin
  std::function<void()> undo;
  Runner run;
};

// A fixture skipped for `why` (none when it is empty).
inline Made skipping(std::string why) {
  Made made;
  made.skip = std::move(why);
  return made;
}

struct Fixture {
  std::string name;  // letters and digits: it names the test
  std::function<Made(const fs::path& folder)> make;
  // What the real purge does with it, so that a fixture that did not come
  // out as meant cannot pass: whether the folder goes, and why the first
  // entry stays (empty when nothing does).
  bool gone = false;
  std::error_code reason;
};

void PrintTo(const Fixture& fixture, std::ostream* out);

// The rows only this platform can make.
std::vector<Fixture> platform_fixtures();

// An outcome on one line, every field named, the first entry left in hex and
// the reason as its category's name and value; and the outcome back.
std::string outcome_text(const RemoveOutcome& outcome);
RemoveOutcome outcome_of_text(std::string_view text);

}  // namespace platform::trial
