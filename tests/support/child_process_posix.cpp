// Child processes on POSIX systems: posix_spawn of /proc/self/exe.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/child_process.h"

extern char** environ;

namespace testing_support {

const bool kOthersWriteHeldFiles = true;

void set_environment(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

std::string environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

void die_now(int status) { ::_exit(status); }

namespace {

std::string self_path() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path));
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("/proc/self/exe");
}

}  // namespace

Child::Child(std::string_view test_name, const Environment& env, const std::vector<std::string>& launcher) {
  std::vector<std::string> args = launcher;
  // A launcher runs the program by its path, which it may not find as the
  // child's own link.
  args.push_back(launcher.empty() ? std::string("/proc/self/exe") : self_path());
  args.insert(args.end(), {"--gtest_also_run_disabled_tests", "--gtest_filter=" + std::string(test_name)});
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  for (const auto& [name, value] : env) variables.push_back(std::string(name).append("=").append(value));
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& v : variables) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  // Its report goes to files; what it prints of its own run is not wanted.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) id_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

// A child nobody waited for is killed and then reaped, so it leaves no zombie. After wait() there
// is nothing left to do.
Child::~Child() {
  if (id_ > 0) {
    ::kill(static_cast<pid_t>(id_), SIGKILL);
    (void)wait();
  }
}

bool Child::started() const { return id_ > 0; }

int Child::wait() {
  if (id_ <= 0) return -1;
  int status = 0;
  const pid_t got = ::waitpid(static_cast<pid_t>(id_), &status, 0);
  // Once reaped, the pid may go to another process; forgetting it keeps the destructor from
  // killing that one.
  id_ = -1;
  // A child calling exit(3) gives 3; one ended by a signal gives -1.
  return got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_child(std::string_view test_name, const Environment& env, const std::vector<std::string>& launcher) {
  Child child(test_name, env, launcher);
  return child.wait();
}

}  // namespace testing_support
