// Pieces of the POSIX file backend that tests reach directly.
#pragma once

#include <string_view>

#include "textops/text.h"

namespace platform::posix {

// The host form of the folder of the executable at `native_path` (UTF-8, "/"):
// code page 936 with backslashes, without the last component. The empty text
// when the path holds a backslash (it would turn into a separator) or a
// character that code page 936 cannot hold.
[[nodiscard]] Text host_directory_of(std::string_view native_path);

}  // namespace platform::posix
