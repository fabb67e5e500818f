// The running-terminal check, written once: a running program is the
// terminal's when its executable file lies in the terminal's folder or below
// it, judged by the identities of the folders on its way up (device and
// inode, volume and file index), never by how their names are spelled.
#include "platform/processes.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/system.h"

namespace platform {
namespace {

using sys::NativeString;

// What is known of folders met on the way up from earlier programs: whether
// each lies in the terminal's folder (or is it). Most programs run from a
// handful of folders, so most walks end at the first step.
using Verdicts = std::unordered_map<NativeString, bool>;

// Whether the executable at `path` lies in the folder `folder` or below it.
bool inside(const NativeString& path, const FileId& folder, Verdicts& known) {
  std::vector<NativeString> met;
  bool verdict = false;
  NativeString at = path;
  for (int depth = 0; depth < 256; ++depth) {
    NativeString up = sys::split_last(at).first;
    if (up.empty() || up.size() >= at.size()) break;
    if (const auto seen = known.find(up); seen != known.end()) {
      verdict = seen->second;
      break;
    }
    auto id = sys::identity_of(up);
    if (!id) break;
    met.push_back(up);
    if (*id == folder) {
      verdict = true;
      break;
    }
    at = std::move(up);
  }
  for (NativeString& dir : met) known.emplace(std::move(dir), verdict);
  return verdict;
}

// The name in lower case, for comparing with ASCII names; every character
// outside ASCII becomes '?'.
std::string lower_ascii(sys::NativeView name) {
  std::string out;
  for (auto c : name) {
    const auto code = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
    out += code < 0x80 ? textops::ascii_lower(static_cast<char>(code)) : '?';
  }
  return out;
}

// This program, under any of the names it is shipped as: a window of it
// left open in the terminal's folder is no terminal.
bool is_this_program(const NativeString& path, const std::optional<FileId>& own) {
  if (own) {
    auto id = sys::identity_of(path);
    if (id && *id == *own) return true;
  }
  static constexpr std::array<std::string_view, 6> kOurNames{
      "tarnwick", "tarnwick.exe", "tarnwick-cli", "tarnwick-cli.exe", "tarnwick-window", "tarnwick-window.exe"};
  const std::string name = lower_ascii(sys::split_last(path).second);
  return std::find(kOurNames.begin(), kOurNames.end(), name) != kOurNames.end();
}

}  // namespace

std::optional<Text> running_terminal(std::string_view host_folder) {
  auto native = sys::native_path(host_folder);
  if (!native) return std::nullopt;
  while (native->size() > 1 && (native->back() == '/' || native->back() == '\\')) native->pop_back();
  auto folder = sys::identity_of(*native);
  if (!folder) return std::nullopt;
  // The root of a file system holds every program: it is no terminal's folder.
  const NativeString above = sys::split_last(*native).first;
  if (above.empty() || above.size() >= native->size()) return std::nullopt;
  std::optional<FileId> own;
  if (auto id = sys::identity_of(sys::own_program())) own = *id;
  Verdicts known;
  for (const NativeString& program : sys::running_programs()) {
    if (inside(program, *folder, known) && !is_this_program(program, own))
      return sys::shown(sys::split_last(program).second);
  }
  return std::nullopt;
}

std::string user_name() {
  const std::string name = sys::utf8_of(sys::user_name());
  return name.empty() ? "?" : name;
}

std::string machine_name() {
  const std::string name = sys::utf8_of(sys::machine_name());
  return name.empty() ? "?" : name;
}

}  // namespace platform
