// The floors of the command line, each the least program doing a command's
// necessary work on a tidy markets list (single spaces, each code once, as
// every list this program has written is), the document read whole, the
// entry and the sections found by the floors' plain search (floor_document.h):
//   trim DIR [CODE]    reads the market document, takes CODE (the first code
//                      of the list when none is given) out of the markets
//                      entry (the bytes `tarnwick trim` writes for it),
//                      replaces the document as durable_floor.h does and
//                      prints the line `tarnwick trim` prints, the name found
//                      by the code's own section marker;
//   ensure DIR CODE... the same for `tarnwick ensure`: every other code of
//                      the list out, each code named missing from it
//                      appended, one line for each move with its market's
//                      name, the names found in one pass over the sections;
//   restore DIR CODE...  the same for `tarnwick restore`;
//   durable DIR        the trim of the first code, with the document read
//                      first and only the durable replacement timed, after a
//                      sync ("write_ms"), for a trim through the window,
//                      which has read the document long before;
//   list DIR           reads the document, lists DATA once, sizes the folders
//                      there that markets name (every file's size, folders
//                      walked with openat, fstatat and getdents) and prints
//                      what `tarnwick list` prints, the names in UTF-8.
// Usage: cli_floor trim|durable|list DIR | ensure|restore DIR CODE...
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/durable_floor.h"
#include "bench/floor_document.h"
#include "bench/probe_clock.h"
#include "textops/codepage.h"

namespace {

std::string document_of(const std::string& dir) { return dir + "/cfg/system/simpleconfig/Market.xml"; }

// The document with `code` and a space beside it taken out of its tidy
// markets entry; nothing when the list does not hold it.
std::optional<std::vector<std::string_view>> trimmed_pieces(std::string_view text, const bench::FloorDocument& doc,
                                                            std::string_view code) {
  const std::string_view list = doc.list();
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(' ', at);
    if (end == list.npos) end = list.size();
    if (list.substr(at, end - at) == code) {
      // The space after it, or before it for the last code.
      const std::size_t cut = end < list.size() ? at : at > 0 ? at - 1 : at;
      const std::size_t rest = end < list.size() ? end + 1 : end;
      return std::vector<std::string_view>{text.substr(0, doc.list_begin), list.substr(0, cut), list.substr(rest),
                                           text.substr(doc.list_end)};
    }
    at = end + 1;
  }
  return std::nullopt;
}

void print_line(std::string& out, std::string_view what, std::string_view code, std::string_view name) {
  std::string line(what);
  line.append(" ").append(code).append(" ").append(name);
  out.append(textops::cp936_to_utf8_for_display(line)).append("\n");
  if (out.size() >= 1 << 16) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
}

int trim(const std::string& dir, std::string_view text, std::string_view code) {
  const bench::FloorDocument doc = bench::find_entry(text);
  const std::string_view first = doc.list().substr(0, doc.list().find(' '));
  if (code.empty()) code = first;
  const auto pieces = trimmed_pieces(text, doc, code);
  if (!pieces || !bench::durable_replace(document_of(dir), *pieces)) return 1;
  std::string out;
  print_line(out, "trimmed", code, bench::name_of(text, code));
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// ensure or restore: the moves on the tidy list, their names from one pass
// over the sections, the new list written and the moves told.
int moves(const std::string& dir, std::string_view text, bool ensure, const std::vector<std::string_view>& named) {
  const bench::FloorDocument doc = bench::find_entry(text);
  const std::unordered_set<std::string_view> wanted(named.begin(), named.end());
  std::vector<std::string_view> kept, trimmed, restored;
  std::unordered_set<std::string_view> in_list;
  const std::string_view list = doc.list();
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find(' ', at);
    if (end == list.npos) end = list.size();
    const std::string_view code = list.substr(at, end - at);
    if (!ensure || wanted.count(code)) {
      kept.push_back(code);
      in_list.insert(code);
    } else {
      trimmed.push_back(code);
    }
    at = end + 1;
  }
  for (const std::string_view code : named)
    if (!in_list.count(code)) restored.push_back(code);
  std::string new_list;
  new_list.reserve(list.size() + 8 * restored.size());
  for (const auto* codes : {&kept, &restored}) {
    for (const std::string_view code : *codes) {
      if (!new_list.empty()) new_list += ' ';
      new_list.append(code);
    }
  }
  std::unordered_map<std::string_view, std::string_view> names;
  names.reserve(trimmed.size() + restored.size());
  for (const auto* codes : {&trimmed, &restored})
    for (const std::string_view code : *codes) names.emplace(code, std::string_view());
  bench::for_each_section(text, [&](std::string_view code, std::string_view name) {
    if (const auto found = names.find(code); found != names.end()) found->second = name;
  });
  if (!bench::durable_replace(document_of(dir), {text.substr(0, doc.list_begin), new_list, text.substr(doc.list_end)}))
    return 1;
  std::string out;
  for (const std::string_view code : trimmed) print_line(out, "trimmed", code, names[code]);
  for (const std::string_view code : restored) print_line(out, "restored", code, names[code]);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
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
  if (argc < 3) return 2;
  const std::string mode = argv[1], dir = argv[2];
  std::string bytes;
  if (!bench::read_whole(document_of(dir), bytes)) return 2;
  if (mode == "list") return list(dir, bytes);
  if (mode == "trim") return trim(dir, bytes, argc > 3 ? argv[3] : "");
  if (mode == "ensure" || mode == "restore") return moves(dir, bytes, mode == "ensure", {argv + 3, argv + argc});
  if (mode != "durable") return 2;
  const bench::FloorDocument doc = bench::find_entry(bytes);
  const std::string_view first = doc.list().substr(0, doc.list().find(' '));
  const auto pieces = trimmed_pieces(bytes, doc, first);
  if (!pieces) return 1;
  ::sync();
  const long long start = bench::now_ns();
  long long flushed = 0;
  if (!bench::durable_replace(document_of(dir), *pieces, &flushed)) return 1;
  bench::report("write_ms", static_cast<double>(flushed - start) / 1e6);
  return 0;
}
