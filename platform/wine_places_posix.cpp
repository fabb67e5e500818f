// The Wine prefixes' drive_c folders and the terminals in them, looked for
// with plain directory reads that follow no link and stop at their bounds.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/wine_places.h"

namespace platform {
namespace {

// The names in `folder` (not . and ..), with whether each is a folder that is
// not a link, sorted; at most `budget` entries read, which it is lowered by.
std::vector<std::pair<std::string, bool>> entries_of(const std::string& folder, std::size_t& budget) {
  std::vector<std::pair<std::string, bool>> names;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return names;
  while (budget > 0) {
    const dirent* entry = ::readdir(listing);
    if (!entry) break;
    --budget;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool folder_entry = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat seen {};
      const std::string path = folder + "/" + std::string(name);
      folder_entry = ::lstat(path.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode);
    }
    names.emplace_back(name, folder_entry);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

bool is_folder(const std::string& path) {
  struct stat seen {};
  return ::stat(path.c_str(), &seen) == 0 && S_ISDIR(seen.st_mode);
}

// A regular file, reached through no link: a link in the terminal's own
// folders is never a terminal's document.
bool is_plain_file(const std::string& path) {
  struct stat seen {};
  return ::lstat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode);
}

std::string child_of(const std::string& folder, const std::string& name) {
  std::string child = folder == "/" ? std::string() : folder;
  child += '/';
  child += name;
  return child;
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::vector<std::string> wine_drive_folders(std::size_t most) {
  std::vector<std::string> drives;
  const auto add = [&](const std::string& prefix) {
    const std::string drive = without_trailing_slashes(prefix) + "/drive_c";
    if (drives.size() < most && is_folder(drive) && std::find(drives.begin(), drives.end(), drive) == drives.end())
      drives.push_back(drive);
  };
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix == '/') add(prefix);
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return drives;
  const std::string folder = without_trailing_slashes(home);
  std::size_t budget = 10'000;
  for (const auto& entry : entries_of(folder, budget)) {
    // A prefix reached through a link counts: ~/.wine is often one.
    if (entry.first.starts_with(".wine")) add(child_of(folder, entry.first));
  }
  return drives;
}

std::vector<std::string> folders_holding(const std::string& root, std::string_view relative, const LookBounds& bounds) {
  std::vector<std::string> found;
  if (root.empty() || !is_folder(root)) return found;
  std::size_t budget = bounds.entries;
  std::deque<std::pair<std::string, int>> pending{{without_trailing_slashes(root), 0}};
  // Each folder pending was read as an entry: the budget bounds them too.
  while (!pending.empty() && found.size() < bounds.found) {
    auto [folder, depth] = std::move(pending.front());
    pending.pop_front();
    if (is_plain_file(folder + "/" + std::string(relative))) {
      found.push_back(folder);
      continue;  // a terminal's own folders hold no other terminal
    }
    if (depth >= bounds.depth || budget == 0) continue;
    for (const auto& [name, is_dir] : entries_of(folder, budget)) {
      if (is_dir) pending.emplace_back(child_of(folder, name), depth + 1);
    }
  }
  return found;
}

}  // namespace platform
