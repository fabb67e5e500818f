// Another run of this test program, as a child process: the way the tests
// put a second copy of this program (or "another program") beside the one
// under test, on every platform.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Sets a variable of this process's environment, which children inherit.
void set_environment(const std::string& name, const std::string& value);
// A variable of this process's environment; empty when it is not set.
[[nodiscard]] std::string environment(const std::string& name);

// Ends this process at once, as a kill would: no destructors, no flushing of
// the program's own buffers (what the system has been given stays given).
[[noreturn]] void die_now(int status);

// This test program, started again to run only the test `test_name` (a
// DISABLED_ one, run all the same) with `env` added to its environment.
class Child {
 public:
  // `launcher` (POSIX only): a command the child is started through, as
  // setpriv starts it as another user; its own path comes after it.
  Child(std::string_view test_name, const Environment& env, const std::vector<std::string>& launcher = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  [[nodiscard]] bool started() const;
  // Its exit status; -1 when it did not exit by itself.
  int wait();

 private:
  long long id_ = -1;  // pid or process handle
};

// Runs the child to its end and gives its exit status.
int run_child(std::string_view test_name, const Environment& env, const std::vector<std::string>& launcher = {});

// Whether another program can write a file while this program holds it for
// a write: yes on POSIX systems (locks there are advisory), no on Windows
// (the file is held without write sharing).
extern const bool kOthersWriteHeldFiles;

}  // namespace testing_support
