// Where a terminal usually lies on Linux: in a Wine prefix, under drive_c,
// in folders the picker does not show by itself (~/.wine is hidden). What the
// window's folder picker opens at and lists first; nothing on Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The drive_c folders of the user's Wine prefixes, as UTF-8: that of
// $WINEPREFIX first, then those of the folders ~/.wine* in name order; only
// those that are folders (a prefix reached through a link included). At
// most `most` of them, and of the home folder only its first entries are
// looked at: a home of millions of entries costs no more than one of a few.
// None on Windows.
[[nodiscard]] std::vector<std::string> wine_drive_folders(std::size_t most = 8);

// How far folders_holding looks: a home can be hostile (links that loop,
// huge trees, folders that cannot be read), and the look runs while the user
// waits for the picker.
struct LookBounds {
  int depth = 4;                 // levels below the root
  std::size_t entries = 20'000;  // entries read, over the whole look
  std::size_t found = 16;        // folders given back
};

// The folders at or under `root` (UTF-8) that hold `relative` (a path of
// '/'-separated names) as a regular file, breadth first, in name order within
// a folder; never through a link below `root`, past a folder that cannot be
// read, or beyond `bounds`. None on Windows.
[[nodiscard]] std::vector<std::string> folders_holding(const std::string& root, std::string_view relative,
                                                       const LookBounds& bounds = {});

}  // namespace platform
