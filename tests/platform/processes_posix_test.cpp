// The running-terminal check on Linux, with real processes: a copy of sleep in
// the host folder stands for the terminal.
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/files.h"
#include "platform/processes.h"
#include "support/host_fixture.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// A child process running `program` with `args`; killed when it goes.
class Child {
 public:
  Child(const fs::path& program, std::vector<std::string> args) : Child(program, program.string(), std::move(args)) {}
  // The program started under the name `argv0`, with `environment` added to
  // this process's own, as Wine's loader runs a Windows program.
  Child(const fs::path& program, std::string argv0, std::vector<std::string> args,
        std::vector<std::string> environment = {}) {
    std::vector<char*> argv{argv0.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::size_t inherited = 0;
    while (environ[inherited]) ++inherited;
    std::vector<char*> env;
    env.reserve(environment.size() + inherited + 1);
    for (auto& e : environment) env.push_back(e.data());
    env.insert(env.end(), environ, environ + inherited);
    env.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
  }
  ~Child() { stop(); }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Whether the child runs `program`, as /proc/PID/exe shows once it has
// exec'd: asked again until it does, for up to ten seconds.
bool runs(const Child& child, const fs::path& program) {
  const fs::path exe = "/proc/" + std::to_string(child.pid()) + "/exe";
  const fs::path wanted = fs::canonical(program);
  for (int i = 0; i < 5000; ++i) {
    std::error_code ec;
    if (fs::read_symlink(exe, ec) == wanted) return true;
    usleep(2000);
  }
  return false;
}

using TerminalWatchTest = testing_support::TempDirTest;

TEST_F(TerminalWatchTest, FindsAProgramStartedFromTheFolderOnly) {
  fs::create_directories(root_ / "host/bin");
  fs::copy_file("/bin/sleep", root_ / "host/bin/terminal");
  EXPECT_EQ(running_terminal(at("host")), std::nullopt) << "nothing runs yet";
  {
    Child elsewhere("/bin/sleep", {"30"});
    ASSERT_TRUE(elsewhere.started());
    ASSERT_TRUE(runs(elsewhere, "/bin/sleep"));
    EXPECT_EQ(running_terminal(at("host")), std::nullopt) << "a program from elsewhere is not the terminal";
  }
  Child terminal(root_ / "host/bin/terminal", {"30"});
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(runs(terminal, root_ / "host/bin/terminal"));
  EXPECT_EQ(running_terminal(at("host")), "terminal");
  EXPECT_EQ(running_terminal(textops::text_join({at("host"), "\\"})), "terminal")
      << "a trailing backslash names the same folder";
  EXPECT_EQ(running_terminal(at("host\\bin")), "terminal");
  terminal.stop();
  EXPECT_EQ(running_terminal(at("host")), std::nullopt) << "an ended program is not reported";
  EXPECT_EQ(running_terminal(""), std::nullopt);
}

// Run by the test below, as a copy of this program inside a host folder.
TEST(TerminalWatchProbe, DISABLED_NeverReportsItself) {
  EXPECT_EQ(running_terminal(platform::program_directory()), std::nullopt);
}

TEST_F(TerminalWatchTest, NeverReportsThisProgram) {
  fs::create_directories(root_ / "host");
  fs::copy_file("/proc/self/exe", root_ / "host/tarnwick");
  Child self(root_ / "host/tarnwick",
             {"--gtest_also_run_disabled_tests", "--gtest_filter=TerminalWatchProbe.DISABLED_NeverReportsItself"});
  ASSERT_TRUE(self.started());
  EXPECT_EQ(self.wait(), 0);
}

// The folder and the program are the same files whatever names lead to them:
// a terminal started through a bind mount of its folder is still seen.
TEST_F(TerminalWatchTest, FindsATerminalByIdentityNotBySpelling) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to bind-mount a folder";
  fs::create_directories(root_ / "host/bin");
  fs::create_directories(root_ / "elsewhere");
  fs::copy_file("/bin/sleep", root_ / "host/bin/terminal");
  if (mount((root_ / "host").c_str(), (root_ / "elsewhere").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "mounting is not allowed here";
  {
    Child terminal(root_ / "elsewhere/bin/terminal", {"30"});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(runs(terminal, root_ / "elsewhere/bin/terminal"));
    EXPECT_EQ(running_terminal(at("host")), "terminal") << "started by another name of the same folder";
  }
  umount2((root_ / "elsewhere").c_str(), MNT_DETACH);
}

// A Windows program under Wine is found through the drive letters of its own
// process's prefix: the same Windows path in another prefix is another file,
// however many processes run it.
TEST_F(TerminalWatchTest, FindsAWineProgramThroughItsOwnPrefix) {
  for (const char* prefix : {"one", "two"}) {
    fs::create_directories(root_ / prefix / "dosdevices");
    fs::create_directories(root_ / prefix / "drive_c/host");
    fs::create_symlink("../drive_c", root_ / prefix / "dosdevices/c:");
    put(fs::path(prefix) / "drive_c/host/terminal.exe", "MZ");
  }
  // Wine's loader, as the check knows it: a program whose name holds "wine".
  fs::create_directories(root_ / "bin");
  fs::copy_file("/bin/sleep", root_ / "bin/wine64");
  const auto under_wine = [&](const char* prefix) {
    return std::make_unique<Child>(root_ / "bin/wine64", "C:\\host\\terminal.exe", std::vector<std::string>{"30"},
                                   std::vector<std::string>{"WINEPREFIX=" + (root_ / prefix).string()});
  };
  // Started first, so listed first: the second prefix's answer must not be
  // taken for the first's.
  const auto other = under_wine("two");
  ASSERT_TRUE(other->started());
  ASSERT_TRUE(runs(*other, root_ / "bin/wine64"));
  EXPECT_EQ(running_terminal(at("one\\drive_c\\host")), std::nullopt) << "the same path in another prefix";
  const auto terminal = under_wine("one");
  ASSERT_TRUE(terminal->started());
  ASSERT_TRUE(runs(*terminal, root_ / "bin/wine64"));
  EXPECT_EQ(running_terminal(at("one\\drive_c\\host")), "terminal.exe");
  EXPECT_EQ(running_terminal(at("two\\drive_c\\host")), "terminal.exe");
  other->stop();
  EXPECT_EQ(running_terminal(at("two\\drive_c\\host")), std::nullopt);
}

// Copies of this program under the names it ships as are never the terminal.
TEST_F(TerminalWatchTest, ThisProgramUnderItsOwnNamesIsNoTerminal) {
  for (const char* name : {"tarnwick", "tarnwick-cli", "tarnwick-window"}) {
    SCOPED_TRACE(name);
    fs::remove_all(root_ / "host");
    fs::create_directories(root_ / "host");
    fs::copy_file("/bin/sleep", root_ / "host" / name);
    Child copy(root_ / "host" / name, {"30"});
    ASSERT_TRUE(copy.started());
    ASSERT_TRUE(runs(copy, root_ / "host" / name));
    EXPECT_EQ(running_terminal(at("host")), std::nullopt);
  }
}

}  // namespace
}  // namespace platform
