// The purge's trial: the same walk with nothing removed, each entry asked of
// the system as the purge's deletion would meet it.
#include "platform/tree_walk.h"

namespace platform {
namespace {

using namespace walk;
using sys::NativeString;

struct Judges {
  static Result<std::uint64_t> entry(const sys::Folder& in, const sys::Child& child) {
    return sys::may_delete(in, child);
  }
  static std::error_code folder(const sys::Folder& parent, sys::OpenedFolder& folder, const NativeString& name) {
    return sys::may_remove_folder(parent, folder, name);
  }
};

}  // namespace

RemoveOutcome directory_remove_trial(std::string_view path, std::stop_token stop) {
  return purge<Judges>(path, {}, std::move(stop));
}

}  // namespace platform
