// The floors of the command line, each the least program doing a command's
// necessary work, with the document split the plain way (floor_document.h):
//   trim DIR   reads the market document, takes the first code of its
//              markets entry out (the bytes `tarnwick trim` writes for it),
//              replaces the document as durable_floor.h does and prints the
//              line `tarnwick trim` prints;
//   durable DIR  the same, with the document read first and only the
//              durable replacement timed, after a sync ("write_ms"), for a
//              trim through the window, which has read the document long
//              before;
//   list DIR   reads the document, lists DATA once, sizes the folders there
//              that markets name (every file's size, folders walked with
//              openat, fstatat and getdents) and prints what `tarnwick list`
//              prints, the names in UTF-8.
// Usage: cli_floor trim|durable|list DIR
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "bench/durable_floor.h"
#include "bench/floor_document.h"
#include "bench/probe_clock.h"
#include "textops/codepage.h"

namespace {

std::string document_of(const std::string& dir) { return dir + "/cfg/system/simpleconfig/Market.xml"; }

// The document with the first code of its markets entry, and the space after
// it, taken out.
std::vector<std::string_view> trimmed_pieces(std::string_view text, const bench::FloorDocument& doc) {
  const std::string_view list = doc.list();
  const std::size_t space = list.find(' ');
  return {text.substr(0, doc.list_begin), space == list.npos ? std::string_view() : list.substr(space + 1),
          text.substr(doc.list_end)};
}

std::uint64_t tree_size(int dir) {
  std::uint64_t bytes = 0;
  DIR* listing = ::fdopendir(dir);
  if (!listing) return 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      const int child = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (child >= 0) bytes += tree_size(child);
    } else {
      bytes += static_cast<std::uint64_t>(st.st_size);
    }
  }
  ::closedir(listing);
  return bytes;
}

std::string with_separators(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

int list(const std::string& dir, const std::string& bytes) {
  // DATA's folders by name, each sized once a market names it.
  std::unordered_map<std::string, bool> folders;
  if (DIR* data = ::opendir((dir + "/DATA").c_str())) {
    while (const dirent* entry = ::readdir(data)) {
      if (entry->d_type == DT_DIR && entry->d_name[0] != '.') folders.emplace(entry->d_name, true);
    }
    ::closedir(data);
  }
  const int data = ::open((dir + "/DATA").c_str(), O_RDONLY | O_DIRECTORY);
  std::string out;
  bench::split_document(bytes, [&](std::string_view code, std::string_view name, bool in_use) {
    std::string size = "-";
    if (data >= 0 && folders.count(std::string(code))) {
      const int folder = ::openat(data, std::string(code).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (folder >= 0) size = with_separators(tree_size(folder)) + " bytes";
    }
    const char* state = in_use ? "in use" : name.find('-') == std::string_view::npos ? "trimmed" : "hidden";
    out.append(code).append("\t").append(state).append("\t");
    out.append(textops::cp936_to_utf8_for_display(name)).append("\t").append(size).append("\n");
    if (out.size() >= 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  });
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[1], dir = argv[2];
  std::string bytes;
  if (!bench::read_whole(document_of(dir), bytes)) return 2;
  if (mode == "list") return list(dir, bytes);
  const bench::FloorDocument doc = bench::split_document(bytes);
  if (mode == "trim") {
    if (doc.in_use.empty() || !bench::durable_replace(document_of(dir), trimmed_pieces(bytes, doc))) return 1;
    const std::string line =
        "trimmed " + std::string(doc.code(doc.in_use.front())) + " " + std::string(doc.name(doc.in_use.front()));
    std::printf("%s\n", textops::cp936_to_utf8_for_display(line).c_str());
    return 0;
  }
  if (mode != "durable") return 2;
  ::sync();
  const long long start = bench::now_ns();
  long long flushed = 0;
  if (!bench::durable_replace(document_of(dir), trimmed_pieces(bytes, doc), &flushed)) return 1;
  bench::report("write_ms", static_cast<double>(flushed - start) / 1e6);
  return 0;
}
