// The file operations for Windows: host paths become UTF-16 for the W APIs.
#include <windows.h>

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

// The name that finally holds the file: a symbolic link is written through,
// so the link stays and its target gets the new bytes.
std::wstring final_name(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return path;
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()), 0);
  if (n >= final.size()) {
    final.resize(n + 1);
    n = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()), 0);
  }
  if (n == 0 || n >= final.size()) return path;
  final.resize(n);
  return final;
}

// Whether any other process has the file open: an open that shares nothing
// fails then. The target is never written while the host terminal holds it.
bool held_by_others(const std::wstring& path) {
  Handle probe(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return !probe.valid();
}

std::wstring temporary_name(const std::wstring& dir, const std::wstring& base) {
  static std::mt19937_64 generator{std::random_device{}()};
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring name = dir + L"\\." + base + L".tarnwick-";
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

struct Entry {
  std::wstring path;
  bool is_directory;
  bool is_link;
};

// Lists the directory, leaving out names that begin with ".".
std::vector<Entry> list_entries(const std::wstring& dir) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    if (found.cFileName[0] == L'.') continue;
    entries.push_back({dir + L"\\" + found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// Opens a directory itself, never what a reparse point leads to, and pins it:
// without FILE_SHARE_DELETE nobody can rename or replace it while we walk
// below it, so its path keeps naming this directory. Invalid for a reparse
// point or anything that is not a directory.
Handle pin_directory(const std::wstring& path) {
  Handle dir(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!dir.valid() || !GetFileInformationByHandle(dir.get(), &info)) return Handle();
  const bool plain_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                               !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return plain_directory ? std::move(dir) : Handle();
}

// A link (junction, symbolic link, any reparse point) goes as a link: a
// directory link by RemoveDirectoryW, which never touches its target.
void remove_link(const Entry& entry) {
  if (entry.is_directory)
    RemoveDirectoryW(entry.path.c_str());
  else
    DeleteFileW(entry.path.c_str());
}

void empty_directory(const std::wstring& dir) {
  for (const Entry& entry : list_entries(dir)) {
    if (entry.is_link) {
      remove_link(entry);
      continue;
    }
    if (!entry.is_directory) {
      DeleteFileW(entry.path.c_str());
      continue;
    }
    Handle pinned = pin_directory(entry.path);
    if (!pinned.valid()) {
      // Swapped for a link since it was listed: remove the link, not its target.
      const DWORD attributes = GetFileAttributesW(entry.path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        remove_link({entry.path, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0, true});
      continue;
    }
    empty_directory(entry.path);
    pinned.reset();
    RemoveDirectoryW(entry.path.c_str());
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
  Handle file(CreateFileW(native->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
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
  const std::wstring name = split_last(*native).second;
  // "." and ".." would name the folder's parent or the folder holding it.
  if (name.empty() || name == L"." || name == L"..") return false;

  const DWORD attributes = GetFileAttributesW(native->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(native->c_str()) != 0;
  Handle pinned = pin_directory(*native);
  if (!pinned.valid()) return false;
  empty_directory(*native);
  pinned.reset();
  return RemoveDirectoryW(native->c_str()) != 0;
}

}  // namespace textops
