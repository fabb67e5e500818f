// The running-terminal check for Linux: /proc/PID/exe of every process, and
// for Wine's processes the Windows or Unix path their command line begins with.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "textops/codepage.h"

namespace platform {
namespace {

std::optional<std::string> read_link(const std::string& path) {
  char target[4096];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof(target));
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

// Whether `path` lies in `folder` or below it (both without a trailing "/").
bool inside(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

std::string lower_backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return path;
}

// The Windows forms of `folder` ("c:\program files\term", lower case), through
// the drive links of every Wine prefix that holds it and of the user's own
// prefix (whose z: is usually the whole file system).
std::vector<std::string> windows_forms(const std::string& folder) {
  std::vector<std::string> prefixes;
  for (std::string dir = folder; !dir.empty(); dir = dir.substr(0, dir.rfind('/'))) {
    struct stat st;
    if (::stat((dir + "/dosdevices").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) prefixes.push_back(dir);
    if (dir.rfind('/') == std::string::npos) break;
  }
  if (const char* own = std::getenv("WINEPREFIX"); own && *own) {
    prefixes.emplace_back(own);
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    prefixes.push_back(std::string(home) + "/.wine");
  }
  std::vector<std::string> forms;
  for (const std::string& prefix : prefixes) {
    DIR* drives = ::opendir((prefix + "/dosdevices").c_str());
    if (!drives) continue;
    while (const dirent* e = ::readdir(drives)) {
      const std::string_view name = e->d_name;
      if (name.size() != 2 || name[1] != ':') continue;
      auto root = real_path(prefix + "/dosdevices/" + std::string(name));
      if (!root) continue;
      if (*root == "/") {
        forms.push_back(lower_backslashed(std::string(name) + folder));
      } else if (inside(folder, *root)) {
        forms.push_back(lower_backslashed(std::string(name) + folder.substr(root->size())));
      }
    }
    ::closedir(drives);
  }
  return forms;
}

std::string file_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The first argument of a process's command line.
std::string first_argument(const std::string& proc) {
  const int fd = ::open((proc + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof(buffer));
  ::close(fd);
  if (n <= 0) return {};
  return std::string(buffer, strnlen(buffer, static_cast<std::size_t>(n)));
}

}  // namespace

std::optional<textops::Text> running_terminal(std::string_view host_folder) {
  std::string native = textops::cp936_to_utf8(host_folder).value_or("");
  std::replace(native.begin(), native.end(), '\\', '/');
  const auto folder = real_path(native);
  if (!folder || *folder == "/") return std::nullopt;
  const std::string self = read_link("/proc/self/exe").value_or("");
  std::optional<std::vector<std::string>> windows;  // worked out when a Wine process is seen

  DIR* proc = ::opendir("/proc");
  if (!proc) return std::nullopt;
  std::optional<std::string> found;
  const std::string own_pid = std::to_string(::getpid());
  while (const dirent* e = ::readdir(proc)) {
    const std::string_view pid = e->d_name;
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        pid == own_pid)
      continue;
    const std::string dir = "/proc/" + std::string(pid);
    const auto exe = read_link(dir + "/exe");
    if (!exe || *exe == self) continue;
    if (inside(*exe, *folder)) {
      found = file_name(*exe);
      break;
    }
    // Wine runs every Windows program as its own loader; the program shows in
    // the command line, as a Windows path or as the Unix path it was started by.
    if (file_name(*exe).find("wine") == std::string::npos) continue;
    const std::string program = first_argument(dir);
    if (program.empty()) continue;
    if (program[0] == '/') {
      if (inside(program, *folder)) found = file_name(program);
    } else {
      if (!windows) windows = windows_forms(*folder);
      const std::string lowered = lower_backslashed(program);
      for (const std::string& form : *windows) {
        if (lowered.size() > form.size() && lowered.starts_with(form) && lowered[form.size()] == '\\')
          found = file_name(program);
      }
    }
    if (found) break;
  }
  ::closedir(proc);
  if (!found) return std::nullopt;
  return textops::utf8_to_cp936(*found).value_or(*found);
}

}  // namespace platform
