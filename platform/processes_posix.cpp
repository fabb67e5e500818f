// The running programs on Linux: /proc/PID/exe of every process, and for
// Wine's processes the Windows program each runs, mapped to its Unix path
// through the drive letters of the process's own Wine prefix.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/system.h"
#include "textops/text.h"

namespace platform::sys {
namespace {

std::optional<std::string> read_link(const std::string& path, int folder = AT_FDCWD) {
  char target[4096];
  const ssize_t n = ::readlinkat(folder, path.c_str(), target, sizeof(target));
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(target)) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(n));
}

std::optional<std::string> real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

// A file of /proc/PID as its NUL-separated fields.
std::vector<std::string> fields_of(int proc, const std::string& path) {
  const int fd = ::openat(proc, path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof(buffer))) > 0 && text.size() < (1 << 20))
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    fields.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return textops::ascii_lower(x) == textops::ascii_lower(y);
         });
}

std::string below(const std::string& root, std::string_view name) {
  std::string out = root;
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

// The entry `name` of the Unix folder `root` as Wine finds it: exactly, or
// else ignoring letter case.
std::optional<std::string> entry_as_wine_finds(const std::string& root, const std::string& name) {
  std::string exact = below(root, name);
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = ::opendir(root.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    if (equal_ignoring_ascii_case(e->d_name, name)) {
      found = below(root, e->d_name);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// `relative` (Windows separators) below the Unix folder `root`, each name
// matched as Wine matches it.
std::optional<std::string> resolve_below(std::string root, std::string_view relative) {
  while (!relative.empty()) {
    const std::size_t end = std::min(relative.find_first_of("\\/"), relative.size());
    const std::string name(relative.substr(0, end));
    relative.remove_prefix(std::min(end + 1, relative.size()));
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      root = root.substr(0, std::max<std::size_t>(root.rfind('/'), 1));
      continue;
    }
    auto next = entry_as_wine_finds(root, name);
    if (!next) return std::nullopt;
    root = *std::move(next);
  }
  return root;
}

std::string value_of(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return {};
}

// What one look at the running programs has found of the Wine prefixes: the
// Unix folder of each drive letter, and each program path's Unix path, asked
// once however many processes of a prefix run it (a prefix runs several
// services, each from the same folders).
struct WinePaths {
  std::unordered_map<std::string, std::optional<std::string>> drives, programs;

  std::optional<std::string> drive(const std::string& link) {
    const auto [at, fresh] = drives.try_emplace(link);
    if (fresh) at->second = real_path(link);
    return at->second;
  }
  std::optional<std::string> program(const std::string& root, std::string_view relative) {
    std::string key = root;
    key.append(1, '\0').append(relative);
    const auto [at, fresh] = programs.try_emplace(std::move(key));
    if (fresh) at->second = resolve_below(root, relative);
    return at->second;
  }
};

// The Unix path of the program that a Wine process runs: its command line
// begins with the program as it was started, a Windows path (through the
// drive letters of the process's prefix), a Unix path, or a name relative to
// the folder it was started in. `pid` names the process in the folder
// `proc`, /proc.
std::optional<std::string> wine_program(int proc, const std::string& pid, WinePaths& known) {
  const std::vector<std::string> args = fields_of(proc, pid + "/cmdline");
  if (args.empty() || args[0].empty()) return std::nullopt;
  const std::string& program = args[0];
  if (program[0] == '/') return program;
  const bool has_drive = program.size() >= 2 && program[1] == ':';
  const bool unc = program.starts_with("\\\\?\\") || program.starts_with("\\??\\");
  if (!has_drive && !unc) {
    auto cwd = read_link(pid + "/cwd", proc);
    return cwd ? resolve_below(*cwd, program) : std::nullopt;
  }
  std::string_view windows = program;
  if (unc) windows.remove_prefix(4);
  if (windows.size() < 2 || windows[1] != ':') return std::nullopt;
  const std::vector<std::string> environment = fields_of(proc, pid + "/environ");
  std::string prefix = value_of(environment, "WINEPREFIX");
  if (prefix.empty()) {
    const std::string home = value_of(environment, "HOME");
    if (home.empty()) return std::nullopt;
    prefix = home + "/.wine";
  }
  const char drive[3] = {static_cast<char>(windows[0] | 0x20), ':', '\0'};
  auto root = known.drive(prefix + "/dosdevices/" + drive);
  if (!root) return std::nullopt;
  return known.program(*root, windows.substr(2));
}

bool is_wine_loader(std::string_view exe) {
  const std::string_view name = exe.substr(exe.rfind('/') + 1);
  return name.find("wine") != std::string_view::npos;
}

}  // namespace

std::vector<NativeString> running_programs() {
  std::vector<NativeString> programs;
  DIR* listing = ::opendir("/proc");
  if (!listing) return programs;
  // Each process's files are named from /proc held open: of a few hundred
  // processes, most of them the kernel's own threads without a program, no
  // name is looked up from the root again.
  const int proc = ::dirfd(listing);
  const std::string own = std::to_string(::getpid());
  WinePaths known;
  while (const dirent* e = ::readdir(listing)) {
    const std::string_view pid = e->d_name;
    if (pid.empty() || pid == own || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string name(pid);
    const auto exe = read_link(name + "/exe", proc);
    if (!exe) continue;
    // Wine runs every Windows program as its own loader; the program shows
    // in the command line.
    if (is_wine_loader(*exe)) {
      if (auto program = wine_program(proc, name, known)) programs.push_back(*program);
    } else {
      programs.push_back(*exe);
    }
  }
  ::closedir(listing);
  return programs;
}

NativeString user_name() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return std::to_string(::geteuid());
}

NativeString machine_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

}  // namespace platform::sys
