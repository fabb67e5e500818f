// The file operations for Windows: host paths become UTF-16 for the W APIs.
#include <windows.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "textops/files.h"
#include "textops/wide.h"

namespace textops {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void reset() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }
  // Closes now and reports whether the close itself succeeded.
  bool close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h == INVALID_HANDLE_VALUE || CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

std::optional<std::wstring> native_path(std::string_view path) {
  if (path.empty()) return std::nullopt;
  return win32::cp936_to_wide(path);
}

// "dir" and "name" of "dir\name".
std::pair<std::wstring, std::wstring> split_last(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {L".", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

bool write_fully(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

// The path the system resolves a handle to, in its "\\?\" form.
std::wstring final_path(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  if (n >= path.size()) {
    path.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  return path;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name that finally holds the file: a symbolic link is written through,
// so the link stays and its target gets the new bytes.
std::wstring final_name(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return path;
  const std::wstring final = final_path(file.get());
  return final.empty() ? path : final;
}

// Whether any other process has the file open: an open that shares nothing
// fails then. The target is never written while the host terminal holds it.
bool held_by_others(const std::wstring& path) {
  Handle probe(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return !probe.valid();
}

std::wstring temporary_prefix(const std::wstring& base) { return L"." + base + L".tarnwick-"; }

// Removes the temporary files that earlier writes of `base` left behind when
// they were killed before their rename. One that another process is still
// writing is open without FILE_SHARE_DELETE and stays.
void remove_stale_temporaries(const std::wstring& dir, const std::wstring& base) {
  const std::wstring prefix = temporary_prefix(base);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((dir + L"\\" + prefix + L"*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> stale;
  do {
    const std::wstring name = found.cFileName;
    if (name.size() == prefix.size() + 12 && name.compare(0, prefix.size(), prefix) == 0) stale.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& name : stale) DeleteFileW((dir + L"\\" + name).c_str());
}

std::wstring temporary_name(const std::wstring& dir, const std::wstring& base) {
  static std::mt19937_64 generator{std::random_device{}()};
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring name = dir + L"\\" + temporary_prefix(base);
  std::uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += digits[bits & 15];
  return name;
}

// Writes `data` into a fresh temporary file `tmp` beside `target`, flushed.
bool write_temporary(const std::wstring& dir, const std::wstring& base, std::string_view data, std::wstring& tmp) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp = temporary_name(dir, base);
    Handle file(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      tmp.clear();
      return false;
    }
    return write_fully(file.get(), data) && FlushFileBuffers(file.get()) && file.close();
  }
  tmp.clear();
  return false;
}

// An entry opened as itself: with FILE_FLAG_OPEN_REPARSE_POINT a link is
// opened as the link, never as its target. Where the platform still resolves
// the name elsewhere (Wine shows a Unix symbolic link to a file as a plain
// file and opens its target), the handle's final path is not the entry's own
// path, and the entry is left alone: deleting through it would delete the
// target. Without FILE_SHARE_DELETE nobody can rename or replace the entry
// while it is held, so everything done below it stays inside it.
struct OwnEntry {
  Handle handle;
  std::wstring final;
  DWORD attributes = 0;
};

std::optional<OwnEntry> open_own(const std::wstring& path, const std::wstring& expected_final) {
  Handle handle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
  std::wstring final = final_path(handle.get());
  if (!same_path(final, expected_final)) return std::nullopt;
  return OwnEntry{std::move(handle), std::move(final), info.dwFileAttributes};
}

// Deletes exactly the object the handle was opened on (a link as a link), with
// no second lookup of its name. A directory must be empty by then.
bool delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
}

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_directory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Names in the directory open at `dir`, leaving out those that begin with ".".
// Listing through the held handle lists exactly the directory that was
// checked, not whatever its name leads to by now.
std::vector<std::wstring> list_names(HANDLE dir) {
  std::vector<std::wstring> names;
  alignas(8) static thread_local unsigned char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS info_class = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(dir, info_class, buffer, sizeof(buffer))) {
    info_class = FileIdBothDirectoryInfo;
    for (std::size_t offset = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
      std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (!name.empty() && name[0] != L'.') names.push_back(std::move(name));
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
  return names;
}

// Deletes what it can inside the directory held open as `handle`, named
// `dir`, whose own final path is `dir_final`.
void empty_directory(HANDLE handle, const std::wstring& dir, const std::wstring& dir_final) {
  for (const std::wstring& name : list_names(handle)) {
    const std::wstring path = dir + L"\\" + name;
    auto entry = open_own(path, dir_final + L"\\" + name);
    if (!entry) continue;
    // A directory that is no link is emptied first; a link of any kind goes
    // as a link and is never descended.
    if (is_directory(entry->attributes) && !is_link(entry->attributes))
      empty_directory(entry->handle.get(), path, entry->final);
    delete_by_handle(entry->handle.get());
  }
}

Text compute_program_directory() {
  std::wstring exe(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return {};
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);  // truncated: try a larger buffer
  }
  // A name that code page 936 cannot hold gives the empty text, so no path is
  // ever built from a wrong directory.
  auto host = win32::wide_to_cp936(exe);
  return host ? detail::directory_of(*host) : Text{};
}

}  // namespace

Text program_directory() {
  static const Text directory = compute_program_directory();
  return directory;
}

Bytes file_read_all(std::string_view path) {
  auto native = native_path(path);
  if (!native) return {};
  Handle file(CreateFileW(native->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  LARGE_INTEGER size;
  if (!file.valid() || !GetFileSizeEx(file.get(), &size)) return {};
  if (size.QuadPart <= 0 || size.QuadPart > INT32_MAX) return {};
  Bytes buffer(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t got = 0;
  while (got < buffer.size()) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer.data() + got, static_cast<DWORD>(buffer.size() - got), &n, nullptr)) return {};
    if (n == 0) break;  // the file shrank meanwhile: keep what arrived
    got += n;
  }
  buffer.resize(got);
  return buffer;
}

bool file_write_all(std::string_view path, std::string_view data) {
  auto native = native_path(path);
  if (!native) return false;
  const std::wstring target = final_name(*native);
  const auto [dir, base] = split_last(target);
  if (base.empty()) return false;

  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) return false;
  if (exists && held_by_others(target)) return false;

  remove_stale_temporaries(dir, base);
  std::wstring tmp;
  bool ok = write_temporary(dir, base, data, tmp);
  if (ok && exists) {
    // ReplaceFileW keeps the target's attributes and security; where it cannot
    // work (a file system without that support) a plain replacing move still
    // swaps the whole file at once. A sharing violation means the host terminal
    // opened the file meanwhile: leave it alone.
    ok = ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!ok && GetLastError() != ERROR_SHARING_VIOLATION && GetLastError() != ERROR_ACCESS_DENIED)
      ok = MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  } else if (ok) {
    ok = MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
  }
  if (!ok && !tmp.empty()) DeleteFileW(tmp.c_str());
  return ok;
}

bool file_present(std::string_view path) {
  auto native = native_path(path);
  return native && GetFileAttributesW(native->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool directory_remove(std::string_view path) {
  auto rest = detail::removable_path(path);
  if (!rest) return false;
  auto native = native_path(*rest);
  if (!native) return false;
  while (native->size() > 1 && (native->back() == L'\\' || native->back() == L'/')) native->pop_back();
  const auto [parent, name] = split_last(*native);
  // "." and ".." would name the folder's parent or the folder holding it.
  if (name.empty() || name == L"." || name == L"..") return false;

  Handle parent_dir(CreateFileW(parent.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent_dir.valid()) return false;
  auto entry = open_own(*native, final_path(parent_dir.get()) + L"\\" + name);
  if (!entry || !is_directory(entry->attributes)) return false;
  if (!is_link(entry->attributes)) empty_directory(entry->handle.get(), *native, entry->final);
  if (!delete_by_handle(entry->handle.get())) return false;
  // The deletion happens when the last handle closes; the result is whether
  // the directory is gone then.
  entry->handle.reset();
  return GetFileAttributesW(native->c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace textops
