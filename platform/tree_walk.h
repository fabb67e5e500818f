// The walk of a folder tree and the purge over it, shared by the purge
// (remove_tree.cpp) and its trial (remove_trial.cpp), which differ only in
// what they do to an entry (the Acts of Purge<Acts>). Internal to the file
// layer: a program links the trial only when it makes one.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"

namespace platform::walk {

using sys::NativeString;

inline std::error_code generic(std::errc e) { return std::make_error_code(e); }
// Equal as codes, category and all: the system layer reports these two in the
// generic category on every platform.
inline bool is_not_a_folder(std::error_code e) { return e == generic(std::errc::not_a_directory); }
inline bool is_gone(std::error_code e) { return e == generic(std::errc::no_such_file_or_directory); }

// One folder on the way down: what is left to do in it.
struct Frame {
  NativeString name;  // in the folder above
  FileId id;
  std::vector<NativeString> folders;  // still to walk
  std::size_t next = 0;
  bool keeps = false;  // something inside stays, so the folder stays too
};

// A walk over the folder `root` (named `root_name` in `holder`), which calls
// the visitor's
//   void file(const sys::Folder& in, const sys::Child& child)        for every entry that is no folder,
//   bool enter(const NativeString& name)                              before a folder is walked (false: skip it),
//   void leave(const sys::Folder& parent, sys::OpenedFolder& folder, Frame& done)  once it has been walked,
//   void keep(std::error_code why, const NativeString& name)          for what it cannot walk,
//   bool stopped()                                                    to end the walk early.
template <typename Visitor>
class TreeWalk {
 public:
  TreeWalk(Visitor& visitor, const sys::Mounts& mounts) : visitor_(visitor), mounts_(mounts) {}

  // False when the root lies on another mount than the folder holding it.
  void run(const sys::Folder& holder, const FileId& holder_id, sys::OpenedFolder root, const NativeString& root_name) {
    mount_ = mounts_.of(holder, holder_id);
    if (mounts_.of(root.folder, root.id) != mount_) return visitor_.keep(make_error_code(file_errc::mount_point), {});
    frames_.push_back({root_name, root.id, {}, 0, false});
    sys::OpenedFolder current = std::move(root);
    list(current.folder);
    while (true) {
      if (visitor_.stopped()) {
        frames_.clear();
        return visitor_.keep(generic(std::errc::operation_canceled), {});
      }
      Frame& f = frames_.back();
      if (f.next < f.folders.size()) {
        const NativeString name = f.folders[f.next++];
        enter(current, name);
        continue;
      }
      if (frames_.size() == 1) break;
      Frame done = std::move(frames_.back());
      frames_.pop_back();
      auto up = sys::open_parent(current.folder, frames_.back().id);
      if (!up) {
        frames_.clear();
        return visitor_.keep(up.error(), {});
      }
      visitor_.leave(up->folder, current, done);
      if (done.keeps) frames_.back().keeps = true;
      current = *std::move(up);
    }
    Frame done = std::move(frames_.back());
    frames_.clear();
    visitor_.leave(holder, current, done);
  }

  // The names from the root down to the folder being walked.
  [[nodiscard]] const std::vector<Frame>& frames() const { return frames_; }
  void mark_kept() {
    if (!frames_.empty()) frames_.back().keeps = true;
  }

 private:
  void list(const sys::Folder& folder) {
    auto children = sys::children_of(folder);
    if (!children) return visitor_.keep(children.error(), {});
    for (sys::Child& child : *children) {
      if (child.folder && !child.link) {
        frames_.back().folders.push_back(std::move(child.name));
      } else {
        visitor_.file(folder, child);
      }
    }
  }

  void enter(sys::OpenedFolder& current, const NativeString& name) {
    if (!visitor_.enter(name)) return;
    auto child = sys::open_child_folder(current.folder, name);
    if (!child) {
      // Something else stands there now (a link swapped in, a file): it is
      // taken as what it is, never followed.
      if (is_not_a_folder(child.error())) return visitor_.file(current.folder, sys::Child{name, false, true, {}});
      if (!is_gone(child.error())) visitor_.keep(child.error(), name);
      return;
    }
    if (mounts_.of(child->folder, child->id) != mount_)
      return visitor_.keep(make_error_code(file_errc::mount_point), name);
    frames_.push_back({name, child->id, {}, 0, false});
    current = *std::move(child);
    list(current.folder);
  }

  Visitor& visitor_;
  const sys::Mounts& mounts_;
  std::uint64_t mount_ = 0;
  std::vector<Frame> frames_;
};

// The purge (Purge<Deletes>) and its trial (Purge<Judges>): every entry
// deleted as itself, folders once they are empty, entries whose names begin
// with "." kept; and the count of what went and what stays.
template <typename Acts>
class Purge {
 public:
  Purge(RemoveOutcome& out, Text root, const RemoveProgress& progress, std::stop_token stop)
      : out_(out), root_(std::move(root)), progress_(progress), stop_(std::move(stop)) {}

  void set_walk(TreeWalk<Purge>* walk) { walk_ = walk; }

  void file(const sys::Folder& in, const sys::Child& child) {
    if (child.name[0] == '.') return keep(make_error_code(file_errc::dot_name), child.name);
    auto freed = Acts::entry(in, child);
    if (!freed) return keep(freed.error(), child.name);
    out_.bytes += *freed;
    count();
  }

  bool enter(const NativeString& name) {
    if (name[0] != '.') return true;
    keep(make_error_code(file_errc::dot_name), name);
    return false;
  }

  void leave(const sys::Folder& parent, sys::OpenedFolder& folder, const Frame& done) {
    if (done.keeps) return;
    const bool root = walk_->frames().empty();
    if (auto error = Acts::folder(parent, folder, done.name)) {
      keep(error, root ? NativeString() : done.name);
      return;
    }
    ++out_.folders;
    count();
    if (root) out_.gone = true;
  }

  // The named link to a folder, which goes as a link.
  void link(const sys::Folder& parent, const NativeString& name) {
    auto freed = Acts::entry(parent, sys::Child{name, false, true, {}});
    if (!freed) return keep(freed.error(), {});
    out_.removed = 1;
    out_.gone = true;
  }

  // An entry that stays: the first is named, with why.
  void keep(std::error_code why, const NativeString& name) {
    if (out_.left++ == 0) {
      out_.first_reason = why;
      Text shown = root_;
      if (walk_) {
        for (std::size_t i = 1; i < walk_->frames().size(); ++i)
          shown = textops::text_join({shown, "\\", sys::shown(walk_->frames()[i].name)});
      }
      if (!name.empty()) shown = textops::text_join({shown, "\\", sys::shown(name)});
      out_.first_left = shown;
    }
    if (walk_) walk_->mark_kept();
  }

  bool stopped() const { return stop_.stop_requested(); }

 private:
  void count() {
    if (++out_.removed % detail::kProgressEvery == 0 && progress_) progress_(out_.removed);
  }

  RemoveOutcome& out_;
  Text root_;
  const RemoveProgress& progress_;
  std::stop_token stop_;
  TreeWalk<Purge>* walk_ = nullptr;
};

// The last component of a host path, judged before the system's own path
// form could resolve "." or "..".
inline std::string_view last_component(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The purge of `path`, or its trial: the named entry looked at, then the walk.
template <typename Acts>
RemoveOutcome purge(std::string_view path, const RemoveProgress& progress, std::stop_token stop) {
  RemoveOutcome out;
  auto fail = [&](std::error_code why) {
    out.first_reason = why;
    return out;
  };
  auto rest = detail::removable_path(path);
  if (!rest) return fail(make_error_code(file_errc::refused_path));
  // "." and ".." would name the folder's parent or the folder holding it.
  const std::string_view last = last_component(*rest);
  if (last.empty() || last == "." || last == "..") return fail(make_error_code(file_errc::refused_path));
  auto native = sys::native_path(*rest);
  if (!native) return fail(native.error());
  Purge<Acts> visitor(out, Text(*rest), progress, std::move(stop));
  // A failure to look (a folder that may not be opened or searched) is no
  // absence: the entry counts as one that stays, for that reason.
  auto looked = [&](std::error_code error) {
    if (failure_kind(error) == FailureKind::missing) return fail(error);
    out.existed = true;
    visitor.keep(error, {});
    return out;
  };
  auto holder = sys::open_holder(*native);
  if (!holder) return looked(holder.error());
  auto& [parent, name] = *holder;
  auto kind = sys::kind_of(parent, name);
  if (!kind) return looked(kind.error());
  out.existed = true;
  switch (*kind) {
    case sys::Kind::other:
      visitor.keep(generic(std::errc::not_a_directory), {});
      return out;
    case sys::Kind::link_to_folder:
      // Only the link goes, never what it names.
      visitor.link(parent, name);
      return out;
    case sys::Kind::folder:
      break;
  }
  auto root = sys::open_child_folder(parent, name);
  if (!root) {
    visitor.keep(root.error(), {});
    return out;
  }
  auto parent_info = sys::info_of(parent.handle);
  if (!parent_info) {
    visitor.keep(parent_info.error(), {});
    return out;
  }
  const sys::Mounts mounts;
  TreeWalk<Purge<Acts>> walk(visitor, mounts);
  visitor.set_walk(&walk);
  walk.run(parent, FileId{parent_info->stamp.volume, parent_info->stamp.index}, *std::move(root), name);
  return out;
}

}  // namespace platform::walk
