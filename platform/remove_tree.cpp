// The purge of a data folder and its measure, written once over system.h
// and the walk of tree_walk.h: folder by folder, each opened as itself inside
// the one holding it and checked on the way back up, so that a folder swapped
// or moved meanwhile is never followed, with a bounded number of handles and
// a bounded stack however deep the tree.
#include "platform/tree_walk.h"

namespace platform {
namespace {

using namespace walk;
using sys::NativeString;

// What the purge does to an entry (its trial, remove_trial.cpp, asks the
// system instead whether that would succeed): the only difference between
// the two, so that the trial decides as the purge does.
struct Deletes {
  static Result<std::uint64_t> entry(const sys::Folder& in, const sys::Child& child) {
    return sys::delete_child(in, child);
  }
  static std::error_code folder(const sys::Folder& parent, sys::OpenedFolder& folder, const NativeString& name) {
    return sys::remove_child_folder(parent, folder, name);
  }
};
// The measure: sizes added up, nothing changed.
class Measurer {
 public:
  Measurer(TreeSize& size, std::stop_token stop) : size_(size), stop_(std::move(stop)) {}
  void file(const sys::Folder& in, const sys::Child& child) {
    ++size_.files;
    size_.bytes += child.size ? *child.size : sys::size_of_child(in, child);
  }
  bool enter(const NativeString&) {
    ++size_.folders;
    return true;
  }
  void leave(const sys::Folder&, sys::OpenedFolder&, const Frame&) {}
  // What the walk could not enter or list stays out of the count, and the
  // count says so; another file system's folder is left out by design.
  void keep(std::error_code why, const NativeString&) {
    if (why != file_errc::mount_point) ++size_.unreadable;
  }
  bool stopped() const { return stop_.stop_requested(); }

 private:
  TreeSize& size_;
  std::stop_token stop_;
};

// The last name of `path`, in the folder that holds it, and what it is.
struct Entry {
  sys::Folder parent;
  sys::NativeString name;
  sys::Kind kind;
};

Result<Entry> entry_at(std::string_view path) {
  auto native = sys::native_path(path);
  if (!native) return native.error();
  auto holder = sys::open_holder(*native);
  if (!holder) return holder.error();
  auto& [parent, name] = *holder;
  auto kind = sys::kind_of(parent, name);
  if (!kind) return kind.error();
  return Entry{std::move(parent), std::move(name), *kind};
}

}  // namespace

RemoveOutcome directory_remove(std::string_view path, const RemoveProgress& progress, std::stop_token stop) {
  return purge<Deletes>(path, progress, std::move(stop));
}

Result<TreeSize> directory_size(std::string_view path, const std::stop_token& stop) {
  auto found = entry_at(path);
  if (!found) return found.error();
  auto& [parent, name, kind] = *found;
  if (kind != sys::Kind::folder) return generic(std::errc::not_a_directory);
  auto root = sys::open_child_folder(parent, name);
  if (!root) return root.error();
  auto parent_info = sys::info_of(parent.handle);
  if (!parent_info) return parent_info.error();
  TreeSize size;
  Measurer measurer(size, stop);
  const sys::Mounts mounts;
  TreeWalk<Measurer> walk(measurer, mounts);
  walk.run(parent, FileId{parent_info->stamp.volume, parent_info->stamp.index}, *std::move(root), name);
  if (stop.stop_requested()) return generic(std::errc::operation_canceled);
  return size;
}

}  // namespace platform
