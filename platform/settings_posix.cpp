// The user's store on POSIX systems: one small file under the user's
// configuration folder, the folder remembered and a line end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/settings.h"
#include "textops/codepage.h"

namespace platform {
namespace {

constexpr std::string_view kFileName = "last-folder";

std::error_code last_error() { return {errno, std::generic_category()}; }

// $XDG_CONFIG_HOME/tarnwick, else ~/.config/tarnwick; empty when neither
// names an absolute folder (a relative XDG_CONFIG_HOME is to be ignored).
std::string store_folder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/tarnwick";
  if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.config/tarnwick";
  return {};
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::string> remembered_folder() {
  const std::string folder = store_folder();
  if (folder.empty()) return std::nullopt;
  // Whatever stands there is read only when it is a plain file, and never
  // waited on (a FIFO) or followed (a link).
  Descriptor file{::open((folder + "/" + std::string(kFileName)).c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  struct stat st;
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // A path and its line end, read up to one byte more than that can be.
  std::string bytes(PATH_MAX + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == bytes.size()) return std::nullopt;
  bytes.resize(got);
  // Without its line end the value was cut short.
  if (!bytes.ends_with('\n')) return std::nullopt;
  bytes.pop_back();
  if (bytes.empty() || bytes.front() != '/' || bytes.find('\0') != std::string::npos || !textops::valid_utf8(bytes))
    return std::nullopt;
  return bytes;
}

std::error_code remember_folder(std::string_view utf8_folder) {
  const std::string folder = store_folder();
  if (folder.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    if (::mkdir(folder.substr(0, end).c_str(), 0700) != 0 && errno != EEXIST) return last_error();
    if (end == std::string::npos) break;
  }
  // Written beside it and renamed over it: a reader finds the old value or
  // the new one, never a part of one.
  const std::string path = folder + "/" + std::string(kFileName);
  std::string temporary = path + ".XXXXXX";
  Descriptor file{::mkostemp(temporary.data(), O_CLOEXEC)};
  if (file.fd < 0) return last_error();
  const std::string line = std::string(utf8_folder) + "\n";
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(file.fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::error_code error = n < 0 ? last_error() : std::make_error_code(std::errc::io_error);
      ::unlink(temporary.c_str());
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::error_code error = last_error();
    ::unlink(temporary.c_str());
    return error;
  }
  return {};
}

}  // namespace platform
