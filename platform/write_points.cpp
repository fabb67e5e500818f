// The test seams of the durable write: the hook at its points and the bytes of
// a backup. Built only with TARNWICK_TEST_SEAMS (CMake), never in a package.
#include "platform/write_points.h"

#include <atomic>

#include "platform/durable.h"

namespace platform {
namespace {

std::atomic<testing::WriteHook> write_hook{nullptr};
std::atomic<void*> write_hook_context{nullptr};

}  // namespace

void detail::reached(WritePoint point) {
  if (const testing::WriteHook hook = write_hook.load()) hook(point, write_hook_context.load());
}

void testing::set_write_hook(WriteHook hook, void* context) {
  write_hook_context.store(context);
  write_hook.store(hook);
}

Result<std::string> testing::backup_bytes(std::string_view host_path, std::string_view old_bytes,
                                          std::string_view new_bytes) {
  auto target = sys::locate(host_path);
  if (!target) return target.error();
  const std::string_view old_piece[] = {old_bytes};
  const std::string_view new_piece[] = {new_bytes};
  std::string bytes = durable::backup_header(target->path, old_piece, new_piece);
  bytes.append(old_bytes).append(new_bytes);
  return bytes;
}

}  // namespace platform
