// The file operations for Windows: host paths become "\\?\" UTF-16 paths for
// the W APIs, so that no length limit of the old path forms applies.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "textops/wide.h"

namespace platform {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }
std::error_code win32_error(DWORD code) { return {static_cast<int>(code), std::system_category()}; }

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = other.h_;
      other.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void reset() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The full path in its "\\?\" form, in which no component is reinterpreted
// and paths may exceed MAX_PATH. GetFullPathNameW makes it absolute first, as
// every other API would have.
std::optional<std::wstring> long_form(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\")) return path;
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::nullopt;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return std::nullopt;
  full.resize(n);
  if (full.starts_with(L"\\\\?\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

Result<std::wstring> native_path(std::string_view path) {
  if (path.empty()) return file_errc::bad_path;
  auto wide = textops::win32::cp936_to_wide(path);
  if (!wide) return file_errc::bad_path;
  auto full = long_form(*wide);
  if (!full) return last_error();
  return *std::move(full);
}

// "dir" and "name" of "dir\name".
std::pair<std::wstring, std::wstring> split_last(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {L".", path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// The path the system resolves a handle opened as `opened` to, in its "\\?\"
// form. Wine's GetFinalPathNameByHandleW gives up on paths past MAX_PATH;
// then the handle's name on its volume, which Wine resolves the same way,
// goes with the drive of `opened`. Empty when neither is known.
std::wstring final_path(HANDLE handle, const std::wstring& opened) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  if (n >= path.size()) {
    path.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  if (n != 0 && n < path.size()) {
    path.resize(n);
    return path;
  }
  const bool on_drive = opened.size() >= 6 && opened.starts_with(L"\\\\?\\") && opened[5] == L':';
  if (!on_drive) return {};
  std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 65536 * sizeof(wchar_t));
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size()))) return {};
  const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
  return opened.substr(0, 6) + std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
}

bool same_path(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}


FileId id_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileStamp> stamp_of(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(file, &info) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
    return std::nullopt;
  const FileId id = id_of(info);
  return FileStamp{id.volume, id.index, (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                   basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
}

std::error_code write_fully(HANDLE file, std::span<const std::string_view> pieces) {
  for (std::string_view data : pieces) {
    while (!data.empty()) {
      const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
      DWORD written = 0;
      if (!WriteFile(file, data.data(), chunk, &written, nullptr)) return last_error();
      if (written == 0) return win32_error(ERROR_WRITE_FAULT);
      data.remove_prefix(written);
    }
  }
  return {};
}

// ReadFile may return fewer bytes than asked; the caller keeps what arrived.
Result<Bytes> read_fully(HANDLE file, std::size_t size) {
  Bytes buffer(size, '\0');
  std::size_t got = 0;
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) return last_error();
  while (got < buffer.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - got, 1u << 30));
    if (!ReadFile(file, buffer.data() + got, chunk, &n, nullptr)) return last_error();
    if (n == 0) break;  // the file shrank meanwhile: keep what arrived
    got += n;
  }
  buffer.resize(got);
  return buffer;
}

// The name that finally holds the file: a link (a Windows link, or a Unix
// symbolic link that Wine resolves behind the API) is written through, so the
// link stays and the file it names gets the new bytes, beside that file.
std::wstring final_name(const std::wstring& path) {
  Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return path;
  const std::wstring final = final_path(file.get(), path);
  return final.empty() ? path : final;
}

std::wstring temporary_prefix(const std::wstring& base) { return L"." + base + L".tarnwick-"; }
std::wstring backup_beside(const std::wstring& base) { return L"." + base + L".tarnwick-backup"; }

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
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring name = dir + L"\\" + temporary_prefix(base);
  std::uint64_t bits = generator();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += digits[bits & 15];
  return name;
}

// Writes `pieces` into a fresh temporary file `tmp` beside the target, flushed.
// `tmp` is left empty when no file was made.
std::error_code write_temporary(const std::wstring& dir, const std::wstring& base,
                                std::span<const std::string_view> pieces, std::wstring& tmp) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    tmp = temporary_name(dir, base);
    Handle file(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      const std::error_code error = last_error();
      tmp.clear();
      return error;
    }
    if (auto error = write_fully(file.get(), pieces)) return error;
    if (!FlushFileBuffers(file.get())) return last_error();
    return {};
  }
  tmp.clear();
  return win32_error(ERROR_FILE_EXISTS);
}

// The writers' lock: a byte far past the end of the file, which only other
// copies of this program lock, so readers of the file are never hindered.
bool lock_writers(HANDLE file) {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// The existing file, held open for reading and writing while nobody else may
// write it (no write sharing), from the check of its bytes through the
// replacement, with the writers' lock taken. The lock belongs to this open
// file, so after a wait the name must still name it; a replaced file is opened
// again. ERROR_FILE_NOT_FOUND when there is no such file.
Result<Handle> hold_existing(const std::wstring& target, BY_HANDLE_FILE_INFORMATION& info) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    Handle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      // A folder cannot be opened as a file; say what stands there.
      const std::error_code error = last_error();
      const DWORD attributes = GetFileAttributesW(target.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return file_errc::not_a_regular_file;
      return error;
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info))
      return file_errc::not_a_regular_file;
    if (!lock_writers(file.get())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    Handle again(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION now;
    if (again.valid() && GetFileInformationByHandle(again.get(), &now) && id_of(now) == id_of(info)) return file;
  }
  return file_errc::busy;
}

Result<bool> holds(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info, const ExpectedContent& expected) {
  const auto stamp = stamp_of(file);
  if (expected.stamp && stamp && *expected.stamp == *stamp) return true;
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size != detail::size_of(expected.pieces)) return false;
  auto now = read_fully(file, static_cast<std::size_t>(size));
  if (!now) return now.error();
  return detail::same_bytes(*now, expected.pieces);
}

// The user's own folder for the copies an in-place rewrite makes when the
// file's folder takes none: %LOCALAPPDATA%\Tarnwick\backups.
std::optional<std::wstring> state_folder(bool create) {
  wchar_t base[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  auto dir = long_form(std::wstring(base, n) + L"\\Tarnwick\\backups");
  if (!dir || !create) return dir;
  const auto [parent, name] = split_last(*dir);
  CreateDirectoryW(parent.c_str(), nullptr);
  if (!CreateDirectoryW(dir->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  return dir;
}

std::error_code write_copy(const std::wstring& path, std::span<const std::string_view> pieces) {
  DeleteFileW(path.c_str());  // an earlier copy: the file was checked to hold its bytes by now
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
  if (!file.valid()) return last_error();
  std::error_code error = write_fully(file.get(), pieces);
  if (!error && !FlushFileBuffers(file.get())) error = last_error();
  file.reset();
  if (error) DeleteFileW(path.c_str());
  return error;
}

// Makes the durable copy of the old bytes, beside the file or else in the
// user's state folder; gives its path.
Result<std::wstring> make_backup(const std::wstring& dir, const std::wstring& base, const std::wstring& target,
                                 std::span<const std::string_view> old) {
  const std::string name = to_utf8(target);
  const std::string header = detail::backup_header(name, detail::size_of(old));
  std::vector<std::string_view> pieces{header};
  pieces.insert(pieces.end(), old.begin(), old.end());
  const std::wstring beside = dir + L"\\" + backup_beside(base);
  const std::error_code first = write_copy(beside, pieces);
  if (!first) return beside;
  if (auto state = state_folder(true)) {
    const std::string file = detail::backup_file_name(name);
    const std::wstring path = *state + L"\\" + std::wstring(file.begin(), file.end());
    if (!write_copy(path, pieces)) return path;
  }
  return first;
}

// ReplaceFileW keeps the file's attributes, security and streams; it cannot
// replace a file held open, so the hold ends here, at the last moment. A
// sharing violation means the host terminal opened the file since: it is left
// alone.
std::error_code replace(const std::wstring& target, const std::wstring& tmp, Handle& held) {
  held.reset();
  if (ReplaceFileW(target.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return {};
  const std::error_code error = last_error();
  if (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED) return error;
  // Where the file system cannot replace (no support for it), a plain
  // replacing move still swaps the whole file at once.
  if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return error;
}

std::error_code move_new(const std::wstring& target, const std::wstring& tmp) {
  if (MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  return last_error();
}

std::error_code rewrite_at_start(HANDLE file, std::span<const std::string_view> pieces) {
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) return last_error();
  if (auto error = write_fully(file, pieces)) return error;
  if (!SetEndOfFile(file) || !FlushFileBuffers(file)) return last_error();
  return {};
}

// Rewrites the held file in place, safe because a durable copy of its old
// bytes exists until the new ones are durable. A failure puts the old bytes
// back; if even that fails, the copy stays for file_recover.
std::error_code rewrite_in_place(HANDLE file, const std::wstring& dir, const std::wstring& base,
                                 const std::wstring& target, std::span<const std::string_view> old,
                                 std::span<const std::string_view> pieces, FileStamp* written) {
  auto backup = make_backup(dir, base, target, old);
  if (!backup) return backup.error();
  if (auto error = rewrite_at_start(file, pieces)) {
    if (!rewrite_at_start(file, old)) DeleteFileW(backup->c_str());
    return error;
  }
  if (written) {
    if (auto stamp = stamp_of(file)) *written = *stamp;
  }
  DeleteFileW(backup->c_str());
  return {};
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
  DWORD attributes = 0;
  FileId id;
};

// `list` asks for the right to list a folder, which a file's open would turn
// into the right to read it.
Result<OwnEntry> open_own(const std::wstring& path, const std::wstring& expected_final, bool list) {
  Handle handle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | (list ? FILE_LIST_DIRECTORY : 0),
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info)) return last_error();
  if (!same_path(final_path(handle.get(), path), expected_final)) return file_errc::resolves_elsewhere;
  return OwnEntry{std::move(handle), info.dwFileAttributes, id_of(info)};
}

// Deletes exactly the object the handle was opened on (a link as a link), with
// no second lookup of its name. A directory must be empty by then; the entry
// goes when the handle is closed.
std::error_code delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition))) return {};
  return last_error();
}

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_directory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Names in the directory open at `dir`. Listing through the held handle lists
// exactly the directory that was checked, not whatever its name leads to by now.
std::vector<std::wstring> list_names(HANDLE dir) {
  std::vector<std::wstring> names;
  alignas(8) static thread_local unsigned char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS info_class = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(dir, info_class, buffer, sizeof(buffer))) {
    info_class = FileIdBothDirectoryInfo;
    for (std::size_t offset = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
      std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") names.push_back(std::move(name));
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
  return names;
}

// Under Wine, the folders on which a Unix file system is mounted: Wine shows
// them as plain folders, so they are found in the Wine process's own mount
// table and known by their file IDs. Empty on Windows, where a mounted volume
// is a reparse point and goes as a link.
std::vector<FileId> unix_mount_points() {
  std::vector<FileId> mounts;
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  using DosName = WCHAR* (*)(const char*);
  // Through void*: the address is of a function with another signature than FARPROC's.
  auto dos_name =
      kernel ? reinterpret_cast<DosName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")))
             : nullptr;
  if (!dos_name) return mounts;
  auto open_unix = [&](const std::string& unix_path, DWORD access, DWORD flags) {
    WCHAR* dos = dos_name(unix_path.c_str());
    if (!dos) return Handle();
    Handle h(CreateFileW(dos, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         flags, nullptr));
    HeapFree(GetProcessHeap(), 0, dos);
    return h;
  };
  Handle table = open_unix("/proc/self/mountinfo", GENERIC_READ, 0);
  if (!table.valid()) return mounts;
  std::string text;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(table.get(), chunk, sizeof(chunk), &n, nullptr) && n > 0) text.append(chunk, n);
  // Each line: ID, parent ID, device, root, mount point, ...; the mount point
  // has its spaces and backslashes written as octal escapes.
  for (std::size_t line = 0; line < text.size();) {
    const std::size_t end = std::min(text.find('\n', line), text.size());
    std::size_t field = line;
    for (int i = 0; i < 4 && field < end; ++i) field = std::min(text.find(' ', field), end) + 1;
    const std::size_t field_end = std::min(text.find(' ', field), end);
    std::string point;
    for (std::size_t i = field; i < field_end; ++i) {
      if (text[i] == '\\' && i + 3 < field_end) {
        point += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
        i += 3;
      } else {
        point += text[i];
      }
    }
    line = end + 1;
    if (point.empty() || point == "/") continue;
    Handle folder = open_unix(point, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info;
    if (folder.valid() && GetFileInformationByHandle(folder.get(), &info)) mounts.push_back(id_of(info));
  }
  return mounts;
}

class Remover {
 public:
  Remover(RemoveOutcome& out, const RemoveProgress& progress, std::stop_token stop)
      : out_(out), progress_(progress), stop_(std::move(stop)) {}

  // Empties and removes the folder held as `root`, whose path is `path` and
  // own final path `final`. The walk holds one folder at a time, and finds
  // its way back up by path, checking that it finds the folder it came from.
  void run(OwnEntry root, std::wstring path, std::wstring final) {
    mounts_ = unix_mount_points();
    root_serial_ = root.id.volume;
    path_ = std::move(path);
    final_ = std::move(final);
    if (is_mount(root.id)) return leave(file_errc::mount_point);
    frames_.push_back({L"", root.id, {}, 0, false});
    Handle current = std::move(root.handle);
    empty_files(current.get());
    while (true) {
      if (stop_.stop_requested()) return leave(std::make_error_code(std::errc::operation_canceled));
      Frame& f = frames_.back();
      if (f.next < f.folders.size()) {
        const std::wstring name = f.folders[f.next++];
        enter(current, name);
        continue;
      }
      const Frame done = std::move(frames_.back());
      frames_.pop_back();
      if (!done.keeps) {
        if (auto error = delete_by_handle(current.get())) {
          leave(error, {});
        } else {
          count_removed();
        }
      }
      current.reset();
      if (frames_.empty()) {
        out_.gone = !done.keeps && GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
        return;
      }
      if (done.keeps) frames_.back().keeps = true;
      if (!up(current)) return leave(file_errc::moved);
    }
  }

  void leave(std::error_code why, std::wstring_view name = {}) {
    if (out_.left++ == 0) {
      out_.first_reason = why;
      std::wstring shown = path_;
      if (!name.empty()) shown += L"\\" + std::wstring(name);
      if (shown.starts_with(L"\\\\?\\") && !shown.starts_with(L"\\\\?\\UNC\\")) shown.erase(0, 4);
      out_.first_left = textops::win32::wide_to_cp936(shown).value_or(to_utf8(shown));
    }
    if (!frames_.empty()) frames_.back().keeps = true;
  }

 private:
  struct Frame {
    std::wstring name;  // in the folder above
    FileId id;
    std::vector<std::wstring> folders;  // still to empty
    std::size_t next = 0;
    bool keeps = false;
  };

  bool is_mount(const FileId& id) const {
    return id.volume != root_serial_ || std::find(mounts_.begin(), mounts_.end(), id) != mounts_.end();
  }

  void count_removed() {
    if (++out_.removed % detail::kProgressEvery == 0 && progress_) progress_(out_.removed);
  }

  // Deletes every entry of the folder held as `dir` that is not a folder; the
  // folders are noted in the current frame, to be emptied next.
  void empty_files(HANDLE dir) {
    for (std::wstring& name : list_names(dir)) {
      if (name[0] == L'.') {
        leave(file_errc::dot_name, name);
        continue;
      }
      auto entry = open_own(path_ + L"\\" + name, final_ + L"\\" + name, false);
      if (!entry) {
        leave(entry.error(), name);
        continue;
      }
      // A folder that is no link is emptied later; a link of any kind goes as
      // a link and is never descended.
      if (is_directory(entry->attributes) && !is_link(entry->attributes)) {
        frames_.back().folders.push_back(std::move(name));
      } else if (auto error = delete_by_handle(entry->handle.get())) {
        leave(error, name);
      } else {
        count_removed();
      }
    }
  }

  void enter(Handle& current, const std::wstring& name) {
    auto entry = open_own(path_ + L"\\" + name, final_ + L"\\" + name, true);
    if (!entry) {
      if (entry.error() != std::error_code(ERROR_FILE_NOT_FOUND, std::system_category())) leave(entry.error(), name);
      return;
    }
    if (is_link(entry->attributes) || !is_directory(entry->attributes)) {
      if (auto error = delete_by_handle(entry->handle.get())) {
        leave(error, name);
      } else {
        count_removed();
      }
      return;
    }
    if (is_mount(entry->id)) return leave(file_errc::mount_point, name);
    frames_.push_back({name, entry->id, {}, 0, false});
    path_ += L"\\" + name;
    final_ += L"\\" + name;
    current = std::move(entry->handle);
    empty_files(current.get());
  }

  // Back to the folder above: opened by its path, and only when it is still
  // the folder the walk came down through.
  bool up(Handle& current) {
    path_.resize(path_.find_last_of(L'\\'));
    final_.resize(final_.find_last_of(L'\\'));
    auto entry = open_own(path_, final_, true);
    if (!entry || entry->id != frames_.back().id) return false;
    current = std::move(entry->handle);
    return true;
  }

  RemoveOutcome& out_;
  const RemoveProgress& progress_;
  std::stop_token stop_;
  std::vector<FileId> mounts_;
  std::uint64_t root_serial_ = 0;
  std::wstring path_;
  std::wstring final_;
  std::vector<Frame> frames_;
};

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
  auto host = textops::win32::wide_to_cp936(exe);
  return host ? detail::directory_of(*host) : Text{};
}

}  // namespace

Result<std::string> detail::backup_target(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  return to_utf8(final_name(*native));
}

std::error_code legacy_write(std::string_view path, std::span<const std::string_view> pieces,
                             const ExpectedContent* expected, FileStamp* written);
Result<bool> legacy_recover(std::string_view path);

FailureKind detail::system_failure_kind(int value) {
  switch (value) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FailureKind::in_use;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FailureKind::denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FailureKind::disk_full;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FailureKind::missing;
    default:
      return FailureKind::other;
  }
}

Text program_directory() {
  static const Text directory = compute_program_directory();
  return directory;
}

Result<Bytes> file_read_all(std::string_view path, FileStamp* stamp) {
  auto native = native_path(path);
  if (!native) return native.error();
  Handle file(CreateFileW(native->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return last_error();
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.get(), &info) ||
      is_directory(info.dwFileAttributes))
    return file_errc::not_a_regular_file;
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > INT32_MAX) return file_errc::too_large;
  auto bytes = read_fully(file.get(), static_cast<std::size_t>(size));
  if (!bytes) return bytes.error();
  if (stamp) *stamp = stamp_of(file.get()).value_or(FileStamp{});
  return bytes;
}

std::error_code legacy_write(std::string_view path, std::span<const std::string_view> pieces,
                             const ExpectedContent* expected, FileStamp* written) {
  if (detail::size_of(pieces) > INT32_MAX) return file_errc::too_large;
  auto native = native_path(path);
  if (!native) return native.error();
  const std::wstring target = final_name(*native);
  const auto [dir, base] = split_last(target);
  if (base.empty()) return file_errc::bad_path;

  BY_HANDLE_FILE_INFORMATION info;
  auto held = hold_existing(target, info);
  const bool exists = held.has_value();
  if (!exists) {
    const DWORD code = static_cast<DWORD>(held.error().value());
    const bool missing = held.error().category() == std::system_category() && code == ERROR_FILE_NOT_FOUND;
    if (!missing || expected) return held.error();
  }
  if (exists && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return win32_error(ERROR_ACCESS_DENIED);

  Bytes old_bytes;
  std::string_view old_view;
  std::span<const std::string_view> old;
  if (exists && expected) {
    auto same = holds(held->get(), info, *expected);
    if (!same) return same.error();
    if (!*same) return file_errc::changed;
    old = expected->pieces;
  }
  remove_stale_temporaries(dir, base);

  // A second name for the file is a hard link that a replacement would break.
  const bool in_place = exists && info.nNumberOfLinks > 1;
  std::error_code error;
  if (!in_place) {
    std::wstring tmp;
    error = write_temporary(dir, base, pieces, tmp);
    if (error) {
      if (!tmp.empty()) DeleteFileW(tmp.c_str());
      if (!exists) return error;
    } else {
      error = exists ? replace(target, tmp, *held) : move_new(target, tmp);
      if (error) {
        DeleteFileW(tmp.c_str());
      } else if (written) {
        Handle now(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (now.valid()) *written = stamp_of(now.get()).value_or(FileStamp{});
      }
      return error;
    }
  }
  // No new file could be made beside the old one (no permission in the
  // folder, a full disk), or the file has hard links: rewrite it in place.
  if (!expected) {
    auto read = read_fully(held->get(), (static_cast<std::size_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (!read) return read.error();
    old_bytes = *std::move(read);
    old_view = old_bytes;
    old = std::span<const std::string_view>(&old_view, 1);
  }
  const std::error_code in_place_error = rewrite_in_place(held->get(), dir, base, target, old, pieces, written);
  return in_place_error && error ? error : in_place_error;
}

Result<bool> legacy_recover(std::string_view path) {
  auto native = native_path(path);
  if (!native) return false;
  const std::wstring target = final_name(*native);
  const auto [dir, base] = split_last(target);
  std::vector<std::wstring> copies{dir + L"\\" + backup_beside(base)};
  if (auto state = state_folder(false)) {
    const std::string file = detail::backup_file_name(to_utf8(target));
    copies.push_back(*state + L"\\" + std::wstring(file.begin(), file.end()));
  }
  std::vector<std::pair<std::wstring, Bytes>> found;
  for (const std::wstring& copy : copies) {
    Handle file(CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size;
    if (!file.valid() || !GetFileSizeEx(file.get(), &size)) continue;
    auto bytes = read_fully(file.get(), static_cast<std::size_t>(size.QuadPart));
    if (!bytes) return bytes.error();
    found.emplace_back(copy, *std::move(bytes));
  }
  if (found.empty()) return false;
  BY_HANDLE_FILE_INFORMATION info;
  auto held = hold_existing(target, info);
  if (!held) return static_cast<DWORD>(held.error().value()) == ERROR_FILE_NOT_FOUND ? Result<bool>(false) : held.error();
  // A file marked read-only is not written, by a recovery either.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return win32_error(ERROR_ACCESS_DENIED);
  bool restored = false;
  for (const auto& [copy, bytes] : found) {
    // A copy that is not whole was being made when the write was killed: the
    // file itself was not touched yet.
    if (auto old = detail::backup_content(bytes, to_utf8(target))) {
      const std::string_view pieces[] = {*old};
      if (auto error = rewrite_at_start(held->get(), pieces)) return error;
      restored = true;
    }
    DeleteFileW(copy.c_str());
  }
  return restored;
}

Result<Text> host_folder_of_argument(std::string_view utf8) {
  if (utf8.empty()) return win32_error(ERROR_PATH_NOT_FOUND);
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return file_errc::bad_path;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return last_error();
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (!is_directory(attributes)) return std::make_error_code(std::errc::not_a_directory);
  // The folder is given as if a program lay in it.
  auto host = textops::win32::wide_to_cp936(full + (full.ends_with(L"\\") ? L"x" : L"\\x"));
  if (!host) return file_errc::bad_path;
  return detail::directory_of(*host);
}

Result<TreeSize> directory_size(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  const DWORD attributes = GetFileAttributesW(native->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (!is_directory(attributes) || is_link(attributes)) return std::make_error_code(std::errc::not_a_directory);
  const std::vector<FileId> mounts = unix_mount_points();
  TreeSize total;
  std::vector<std::wstring> pending{*native};
  while (!pending.empty()) {
    const std::wstring dir = std::move(pending.back());
    pending.pop_back();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const std::wstring_view name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      // A link of any kind is not followed; a folder Wine shows for a Unix
      // mount is not entered.
      if (is_link(found.dwFileAttributes)) continue;
      const std::wstring child = dir + L"\\" + std::wstring(name);
      if (!is_directory(found.dwFileAttributes)) {
        total.bytes += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        ++total.files;
        continue;
      }
      if (!mounts.empty()) {
        Handle folder(CreateFileW(child.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (folder.valid() && GetFileInformationByHandle(folder.get(), &info) &&
            std::find(mounts.begin(), mounts.end(), id_of(info)) != mounts.end())
          continue;
      }
      ++total.folders;
      pending.push_back(child);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return total;
}

Result<bool> file_present(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  if (GetFileAttributesW(native->c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return false;
  return win32_error(code);
}

RemoveOutcome directory_remove(std::string_view path, const RemoveProgress& progress, std::stop_token stop) {
  RemoveOutcome out;
  auto fail = [&](std::error_code why) {
    out.first_reason = why;
    return out;
  };
  auto rest = detail::removable_path(path);
  if (!rest) return fail(file_errc::refused_path);
  // "." and ".." would name the folder's parent or the folder holding it;
  // judged before the full path form resolves them.
  const auto host_name = [&] {
    std::string_view p = *rest;
    while (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.remove_suffix(1);
    const std::size_t slash = p.find_last_of("\\/");
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
  }();
  if (host_name.empty() || host_name == "." || host_name == "..") return fail(file_errc::refused_path);
  auto native = native_path(*rest);
  if (!native) return fail(native.error());
  while (native->size() > 1 && (native->back() == L'\\' || native->back() == L'/')) native->pop_back();
  const auto [parent, name] = split_last(*native);
  if (name.empty()) return fail(file_errc::refused_path);

  Handle parent_dir(CreateFileW(parent.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!parent_dir.valid()) return fail(last_error());
  const std::wstring own_final = final_path(parent_dir.get(), parent) + L"\\" + name;
  auto entry = open_own(*native, own_final, true);
  if (!entry) {
    const DWORD code = static_cast<DWORD>(entry.error().value());
    if (entry.error().category() == std::system_category() && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND))
      return fail(entry.error());
  }
  out.existed = true;
  Remover remover(out, progress, std::move(stop));
  if (!entry) {
    remover.leave(entry.error());
  } else if (!is_directory(entry->attributes)) {
    remover.leave(std::make_error_code(std::errc::not_a_directory));
  } else if (is_link(entry->attributes)) {
    // A link to a folder: only the link goes.
    if (auto error = delete_by_handle(entry->handle.get())) {
      remover.leave(error);
    } else {
      entry->handle.reset();
      out.removed = 1;
      out.gone = GetFileAttributesW(native->c_str()) == INVALID_FILE_ATTRIBUTES;
    }
  } else {
    remover.run(*std::move(entry), *native, own_final);
  }
  return out;
}

}  // namespace platform

namespace platform {

WriteResult file_write_all(std::string_view path, std::span<const std::string_view> pieces,
                           const ExpectedContent* expected, FileStamp* written, LockWait) {
  const std::error_code error = legacy_write(path, pieces, expected, written);
  return {error ? Step::write : Step::none, error};
}

Result<Recovery> file_recover(std::string_view path, LockWait) {
  auto restored = legacy_recover(path);
  if (!restored) return restored.error();
  return *restored ? Recovery::undone : Recovery::nothing;
}

Result<FileId> file_identity(std::string_view path, bool follow_link) {
  auto native = native_path(path);
  if (!native) return native.error();
  Handle file(CreateFileW(native->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return last_error();
  const FileId id = id_of(info);
  return id;
}

Result<std::vector<DirectoryEntry>> directory_list(std::string_view path) {
  auto native = native_path(path);
  if (!native) return native.error();
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW((*native + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return last_error();
  std::vector<DirectoryEntry> entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    auto host = textops::win32::wide_to_cp936(name);
    if (!host) continue;
    entries.push_back({*std::move(host), is_directory(found.dwFileAttributes) && !is_link(found.dwFileAttributes),
                       is_link(found.dwFileAttributes)});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

Text display_path(std::string_view host_path) { return Text(host_path); }

}  // namespace platform
