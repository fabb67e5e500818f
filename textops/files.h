// Whole-file access for paths in the host's form: code page 936 text with
// backslash separators, built as program_directory() + "\relative\path". Each
// operation opens, uses and closes what it needs within the one call and
// reports failure only through its result.
#pragma once

#include <string_view>

#include "textops/text.h"

namespace textops {

// The directory that holds the running executable, without a trailing
// backslash, determined on the first call and copied on every later one. The
// empty text when it cannot be determined or cannot be written in code page
// 936; callers must then open nothing (an empty path opens nothing).
[[nodiscard]] Text program_directory();

// The whole content of a regular file; the empty buffer on any failure (empty
// path, missing file, a directory, no permission, length 0 or over 2^31 - 1).
[[nodiscard]] Bytes file_read_all(std::string_view path);

// Replaces the file's content with `data`, atomically: the bytes go to a new
// file in the same directory, which is flushed and then renamed over the
// target, so a failure at any point leaves the target exactly as it was and no
// temporary file behind. A symbolic link stays a link; its target is replaced.
// False for an empty path, a missing parent directory (nothing is created), a
// target that cannot be written, or any failure on the way.
[[nodiscard]] bool file_write_all(std::string_view path, std::string_view data);

// Whether an entry of that name exists, file or directory.
[[nodiscard]] bool file_present(std::string_view path);

// Removes the directory and everything in it, except entries whose names begin
// with "." (which then keep the directory too). Leading spaces of the path are
// skipped; a bare drive ("C:" or "C:\") is refused. Links inside are removed as
// links, never descended; when the path itself names a link to a directory,
// only the link goes. True when the named directory (or link) is gone at the
// end.
[[nodiscard]] bool directory_remove(std::string_view path);

// Shared by the backends.
namespace detail {
// Everything before the last backslash that is not the second byte of a
// double-byte character; the empty text when there is none.
[[nodiscard]] Text directory_of(std::string_view path);
// The path after its leading spaces, or nullopt for a path that directory_remove
// must refuse: empty, or a bare drive letter with colon and at most one backslash.
[[nodiscard]] std::optional<std::string_view> removable_path(std::string_view path);
}  // namespace detail

}  // namespace textops
