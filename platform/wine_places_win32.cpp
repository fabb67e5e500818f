// Windows has no Wine prefixes: its own folder picker shows every drive.
#include "platform/wine_places.h"

namespace platform {

std::vector<std::string> wine_drive_folders(std::size_t) { return {}; }

std::vector<std::string> folders_holding(const std::string&, std::string_view, const LookBounds&) { return {}; }

}  // namespace platform
