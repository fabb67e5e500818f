// The points of the durable write between which a crash, a kill or another
// program's write can come. The tests put one at each of them through the hook
// below, which exists only where the test seams are built (TARNWICK_TEST_SEAMS):
// in a package, reaching a point costs nothing at all.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

enum class WritePoint {
  waiting,          // another copy holds the writers' lock (or the name is away): the wait begins
  locked,           // the writers' lock is held
  recovered,        // what a killed write left is in order
  compared,         // the file was found to hold the expected bytes
  created,          // the new file beside it exists
  written,          // the new bytes are in it
  flushed,          // and on the disk
  compared_again,   // the file still holds the expected bytes, right before it is replaced
  replaced,         // the new file has the old one's name
  folder_flushed,   // and the name is on the disk
  backed_up,        // an in-place rewrite's backup is on the disk
  rewritten,        // the file holds the new bytes, not yet flushed
  rewrite_flushed,  // the new bytes are on the disk, the backup still there
  backup_removed,   // the backup is gone
};

namespace detail {
#ifdef TARNWICK_TEST_SEAMS
// Calls the hook the tests set, if any.
void reached(WritePoint point);
#else
inline void reached(WritePoint) {}
#endif
}  // namespace detail

#ifdef TARNWICK_TEST_SEAMS
namespace testing {

using WritePoint = platform::WritePoint;

// Called at every point of every durable write of this process, and wherever
// a call of the file layer that needs the writers' lock begins to wait for
// it, on the calling thread, until it is set again; null: nothing is called.
using WriteHook = void (*)(WritePoint point, void* context);
void set_write_hook(WriteHook hook, void* context);

// The bytes of the backup that an in-place rewrite of the file at `host_path`
// from `old_bytes` to `new_bytes` makes beside it (as "." + name +
// ".tarnwick-backup"), for tests that lay out what a killed rewrite leaves.
[[nodiscard]] Result<std::string> backup_bytes(std::string_view host_path, std::string_view old_bytes,
                                               std::string_view new_bytes);

}  // namespace testing
#endif

}  // namespace platform
