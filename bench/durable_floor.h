// The least a durable replacement of a file costs, as the floors make it: a
// new file beside it written, flushed and renamed over it, then the folder
// flushed. The old file is held open until then, as a program that read it
// holds it: its blocks are freed when it is let go, after the new bytes are
// on disk, for the floor as for the program.
#pragma once

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench/probe_clock.h"

namespace bench {

// False on any failure. `flushed_ns`, when given, gets the end of the
// folder's flush on the probe clock.
inline bool durable_replace(const std::string& file, const std::vector<std::string_view>& pieces,
                            long long* flushed_ns = nullptr) {
  const std::string folder = file.substr(0, file.rfind('/'));
  const std::string temporary = folder + "/.floor.tmp";
  const int old = ::open(file.c_str(), O_RDONLY);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (old < 0 || fd < 0) return false;
  std::vector<iovec> rest;
  rest.reserve(pieces.size());
  for (const std::string_view piece : pieces) rest.push_back({const_cast<char*>(piece.data()), piece.size()});
  std::size_t first = 0;
  while (first < rest.size()) {
    const ssize_t n = ::writev(fd, rest.data() + first, static_cast<int>(rest.size() - first));
    if (n <= 0) return false;
    for (auto done = static_cast<std::size_t>(n); done > 0 && first < rest.size();) {
      const std::size_t take = done < rest[first].iov_len ? done : rest[first].iov_len;
      rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + take;
      rest[first].iov_len -= take;
      done -= take;
      if (rest[first].iov_len == 0) ++first;
    }
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) return false;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  const bool flushed = dir >= 0 && ::fsync(dir) == 0;
  if (flushed_ns) *flushed_ns = now_ns();
  if (dir >= 0) ::close(dir);
  ::close(old);
  return flushed;
}

// The whole of a file, or false.
inline bool read_whole(const std::string& file, std::string& bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == bytes.size();
}

}  // namespace bench
