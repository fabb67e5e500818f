// The main window's behaviour as a user sees it, written once and run against
// each toolkit's window through its driver (window_driver.h): layout and
// start, the folder messages and picker, keys, moves by double-click and by
// Enter, the purge, the failures told, the check boxes. Framework-neutral: a
// scenario records what it found broken in Checks, and the runner of each
// toolkit (QTest, GoogleTest) reports that.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/user_store.h"
#include "support/window_driver.h"
#include "textops/text.h"

namespace testing_support::window {

// A terminal's folder in a fresh temporary directory, removed with the
// object: Market.xml listing SH and SZ in use and HK trimmed, and the start
// script with the IM line. The user's state folder points beside it meanwhile.
class TerminalFolder {
 public:
  TerminalFolder();
  ~TerminalFolder();
  TerminalFolder(const TerminalFolder&) = delete;
  TerminalFolder& operator=(const TerminalFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  // The folder in host form (code page 936, backslashes), as the window takes it.
  [[nodiscard]] const textops::Text& host_root() const { return host_root_; }
  [[nodiscard]] std::filesystem::path market() const { return root_ / "cfg/system/simpleconfig/Market.xml"; }
  [[nodiscard]] std::filesystem::path script() const { return root_ / "cfg/system/dzh_main/dzhmain.ds"; }
  [[nodiscard]] std::filesystem::path data(std::string_view code) const { return root_ / "DATA" / std::string(code); }
  void put_market(std::string_view bytes) const;
  [[nodiscard]] std::string market_bytes() const;
  [[nodiscard]] std::string script_bytes() const;
  // DATA\<code> with one file and a nested folder holding one.
  void put_data_folder(std::string_view code) const;
  // DATA\<code> with `files` empty files in 100 folders.
  void put_data_tree(std::string_view code, int files) const;

 private:
  std::filesystem::path root_, state_;
  textops::Text host_root_;
  std::optional<PrivateUserStore> user_store_;
};

// The failures a scenario found, each with where it was checked and what was
// seen, and the notes it leaves for the log.
class Checks {
 public:
  // Where a check stands: the line of the call that takes it as its default.
  // (std::source_location, but clang 14 has none over libstdc++ 12.)
  struct Where {
    Where(const char* at_file = __builtin_FILE(), int at_line = __builtin_LINE()) : file(at_file), line(at_line) {}
    const char* file;
    int line;
  };
  // `holds`, recording `what` as broken when it does not.
  bool expect(bool holds, std::string_view what, Where where = {});
  bool equal(const std::string& got, const std::string& want, std::string_view what, Where where = {});
  bool equal(long long got, long long want, std::string_view what, Where where = {});
  bool equal(const std::vector<std::string>& got, const std::vector<std::string>& want, std::string_view what,
             Where where = {});
  bool contains(const std::string& text, std::string_view part, std::string_view what, Where where = {});
  bool lacks(const std::string& text, std::string_view part, std::string_view what, Where where = {});
  void note(std::string line) { notes_.push_back(std::move(line)); }
  // Names the case in every failure found while it lives.
  class Trace {
   public:
    Trace(Checks& checks, std::string what) : checks_(checks) { checks_.traces_.push_back(std::move(what)); }
    ~Trace() { checks_.traces_.pop_back(); }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

   private:
    Checks& checks_;
  };

  [[nodiscard]] const std::vector<std::string>& failures() const { return failures_; }
  [[nodiscard]] const std::vector<std::string>& notes() const { return notes_; }

 private:
  bool fail(std::string_view what, const std::string& seen, Where where);
  std::vector<std::string> failures_;
  std::vector<std::string> notes_;
  std::vector<std::string> traces_;
};

struct Scene {
  const TerminalFolder& folder;
  WindowDriver& window;
  Checks& check;
};

struct Scenario {
  const char* name;  // also the name of the test that runs it
  void (*run)(Scene&);
};

// Every scenario of the contract.
[[nodiscard]] std::span<const Scenario> window_scenarios();

}  // namespace testing_support::window
