// The file layer's system calls on Windows (and Wine): host paths become
// "\\?\" UTF-16 paths for the W APIs, so that no length limit of the old path
// forms applies; folders are held by their final paths, every entry below them
// opened as itself and checked to resolve to exactly where it was listed.
#include <windows.h>

#include <aclapi.h>    // after windows.h, which it needs
#include <winternl.h>  // the same

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <system_error>
#include <type_traits>

#include "platform/advapi32_win32.h"
#include "platform/system.h"
#include "textops/codepage.h"
#include "textops/wide.h"

namespace platform::sys {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }
std::error_code win32_error(DWORD code) { return {static_cast<int>(code), std::system_category()}; }
std::error_code generic(std::errc e) { return std::make_error_code(e); }
HANDLE raw(const Handle& h) { return reinterpret_cast<HANDLE>(h.get()); }
Handle own(HANDLE h) { return h == INVALID_HANDLE_VALUE || !h ? Handle() : Handle(reinterpret_cast<Handle::Raw>(h)); }

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_directory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool not_found(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// A failed open's reason; the two ways of "not there" as ENOENT, which the
// algorithms look for on every platform.
std::error_code open_error() {
  const DWORD code = GetLastError();
  return not_found(code) ? generic(std::errc::no_such_file_or_directory) : win32_error(code);
}

FileId id_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_attributes(const std::wstring& path, DWORD flags = 0) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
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

// The path without its "\\?\" prefix, as people write it.
std::wstring_view plain(std::wstring_view path, std::wstring& unc) {
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    unc = L"\\\\" + std::wstring(path.substr(8));
    return unc;
  }
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  return path;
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

// The name that finally holds the file: a link (a Windows link, or a Unix
// symbolic link that Wine resolves behind the API) is written through, so the
// link stays and the file it names gets the new bytes, beside that file.
std::wstring final_name(const std::wstring& path) {
  Handle file = own(open_attributes(path));
  if (!file.valid()) return path;
  const std::wstring final = final_path(raw(file), path);
  return final.empty() ? path : final;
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
  BY_HANDLE_FILE_INFORMATION info;
};

// `list` asks for the right to list a folder, which a file's open would turn
// into the right to read it.
Result<OwnEntry> open_own(const std::wstring& path, bool list) {
  const DWORD access = FILE_READ_ATTRIBUTES | (list ? FILE_LIST_DIRECTORY : 0);
  auto open = [&](DWORD extra) {
    return own(CreateFileW(path.c_str(), access | extra, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  };
  // The right to delete is asked for where it may be had; without it the
  // entry is still looked at (and measured), and its deletion fails as it must.
  Handle handle = open(DELETE);
  if (!handle.valid() && GetLastError() == ERROR_ACCESS_DENIED) handle = open(0);
  if (!handle.valid()) return open_error();
  OwnEntry entry{std::move(handle), {}};
  if (!GetFileInformationByHandle(raw(entry.handle), &entry.info)) return last_error();
  if (!same_path(final_path(raw(entry.handle), path), path)) return file_errc::resolves_elsewhere;
  return entry;
}

// Deletes exactly the object the handle was opened on (a link as a link), with
// no second lookup of its name. A directory must be empty by then; the entry
// goes when the handle is closed.
std::error_code delete_by_handle(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition))) return {};
  return last_error();
}

// ntdll's NtOpenFile, which opens a name inside a folder held open and
// refuses a folder where a file was asked for; its NtReadFile, which reads
// at an offset without asking for a completion (ReadFile given an OVERLAPPED
// does, and under Wine that is one more round trip to its server each
// piece); and the Win32 code of their status. Resolved once (ntdll is in
// every process).
struct NtCalls {
  using OpenFile = LONG(WINAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, ULONG, ULONG);
  using ReadFileAt = LONG(WINAPI*)(HANDLE, HANDLE, void*, void*, PIO_STATUS_BLOCK, void*, ULONG, PLARGE_INTEGER,
                                   PULONG);
  using StatusToError = ULONG(WINAPI*)(LONG);
  OpenFile open_file = nullptr;
  ReadFileAt read_file = nullptr;
  StatusToError status_to_error = nullptr;
};

const NtCalls& nt_calls() {
  static const NtCalls calls = [] {
    NtCalls c;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return c;
    // Through void*: the addresses are of functions with other signatures than FARPROC's.
    c.open_file = reinterpret_cast<NtCalls::OpenFile>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtOpenFile")));
    c.read_file = reinterpret_cast<NtCalls::ReadFileAt>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtReadFile")));
    c.status_to_error = reinterpret_cast<NtCalls::StatusToError>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    return c;
  }();
  return calls;
}

}  // namespace

const Advapi32& advapi32() {
  static const Advapi32 calls = [] {
    Advapi32 c;
    HMODULE dll = LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dll) return c;
    const auto find = [dll](auto& call, const char* name) {
      // Through void*, as nt_calls: FARPROC is not the call's own type.
      call =
          reinterpret_cast<std::remove_reference_t<decltype(call)>>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    };
    find(c.get_security_info, "GetSecurityInfo");
    find(c.set_security_info, "SetSecurityInfo");
    find(c.get_security_descriptor_control, "GetSecurityDescriptorControl");
    find(c.equal_sid, "EqualSid");
    find(c.get_user_name, "GetUserNameW");
    find(c.reg_get_value, "RegGetValueW");
    find(c.reg_create_key, "RegCreateKeyExW");
    find(c.reg_set_value, "RegSetValueExW");
    find(c.reg_close_key, "RegCloseKey");
    return c;
  }();
  return calls;
}

namespace {

// A file the listing of `parent` gave, opened with the right to delete it, in
// one request to the system: by its name inside the folder held (no path
// looked up again), a link as the link, with the sharing open_own asks for,
// and refused (EISDIR) where a folder, or a link to one, stands now. Nothing
// when ntdll does not offer the call.
std::optional<Result<Handle>> open_listed_file(const Folder& parent, const std::wstring& name) {
  const NtCalls& calls = nt_calls();
  if (!calls.open_file || !calls.status_to_error || name.size() > 32767 / sizeof(wchar_t)) return std::nullopt;
  constexpr ULONG kNonDirectoryFile = 0x40, kSynchronousIo = 0x20, kForBackup = 0x4000, kReparsePoint = 0x200000;
  constexpr LONG kFileIsADirectory = static_cast<LONG>(0xC00000BA);
  const auto bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  UNICODE_STRING object_name{bytes, bytes, const_cast<wchar_t*>(name.data())};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &object_name, OBJ_CASE_INSENSITIVE, raw(parent.handle), nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const LONG status = calls.open_file(&handle, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &io,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      kNonDirectoryFile | kSynchronousIo | kForBackup | kReparsePoint);
  if (status == kFileIsADirectory) return Result<Handle>(generic(std::errc::is_a_directory));
  if (status < 0) {
    const DWORD code = calls.status_to_error(status);
    return Result<Handle>(not_found(code) ? generic(std::errc::no_such_file_or_directory) : win32_error(code));
  }
  return Result<Handle>(own(handle));
}

Result<Folder> folder_of(const std::wstring& path, DWORD extra_access) {
  Handle h = own(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | extra_access, kShareAll,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return open_error();
  // Its attributes alone: GetFileInformationByHandle would ask for the
  // volume's serial number too, under Wine a round trip to its mount manager.
  FILE_BASIC_INFO info;
  if (!GetFileInformationByHandleEx(raw(h), FileBasicInfo, &info, sizeof(info))) return last_error();
  if (!is_directory(info.FileAttributes)) return generic(std::errc::not_a_directory);
  std::wstring final = final_path(raw(h), path);
  return Folder{std::move(h), final.empty() ? path : final};
}

}  // namespace

void Handle::reset() {
  if (valid()) CloseHandle(reinterpret_cast<HANDLE>(raw_));
  raw_ = kNone;
}

std::error_code Handle::close() {
  const Raw h = std::exchange(raw_, kNone);
  return h == kNone || CloseHandle(reinterpret_cast<HANDLE>(h)) ? std::error_code{} : last_error();
}

NativeString native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

std::string utf8_of(NativeView native) { return textops::win32::wide_to_utf8(native); }

Result<NativeString> native_path(std::string_view host_path) {
  if (host_path.empty()) return file_errc::bad_path;
  auto wide = textops::win32::cp936_to_wide(host_path);
  if (!wide) return file_errc::bad_path;
  auto full = long_form(*wide);
  if (!full) return last_error();
  return *std::move(full);
}

std::optional<Text> host_form(NativeView native) {
  std::wstring unc;
  return textops::win32::wide_to_cp936(plain(native, unc));
}

Text shown(NativeView native) {
  std::wstring unc;
  return textops::utf8_to_cp936_for_display(textops::win32::wide_to_utf8(plain(native, unc)));
}

NativeString join(NativeView folder, NativeView name) {
  NativeString path(folder);
  if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
  path += name;
  return path;
}

std::pair<NativeString, NativeString> split_last(NativeView path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == NativeView::npos) return {L".", NativeString(path)};
  // The root of a drive keeps its separator: "C:\" is a folder, "C:" is not.
  const bool drive_root = slash > 0 && path[slash - 1] == L':';
  return {NativeString(path.substr(0, drive_root ? slash + 1 : slash)), NativeString(path.substr(slash + 1))};
}

Result<FileInfo> info_of(const Handle& file) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandle(raw(file), &info) ||
      !GetFileInformationByHandleEx(raw(file), FileBasicInfo, &basic, sizeof(basic)))
    return last_error();
  const FileId id = id_of(info);
  FileInfo out;
  out.stamp = FileStamp{id.volume, id.index, (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                        basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
  out.links = info.nNumberOfLinks;
  out.folder = is_directory(info.dwFileAttributes);
  out.regular = GetFileType(raw(file)) == FILE_TYPE_DISK && !out.folder && !is_link(info.dwFileAttributes);
  out.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return out;
}

Result<FileStamp> stamp_again(const Handle& file, const FileStamp& before) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(raw(file), FileBasicInfo, &basic, sizeof(basic)) ||
      !GetFileInformationByHandleEx(raw(file), FileStandardInfo, &standard, sizeof(standard)))
    return last_error();
  return FileStamp{before.volume, before.index, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                   basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart};
}

Result<Handle> open_to_read(NativeView path) {
  // Others may go on reading and writing it, as a running terminal may hold
  // it; the read checks that it did not change meanwhile.
  Handle h = own(CreateFileW(NativeString(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return open_error();
  return h;
}

Result<std::size_t> read_at(const Handle& file, std::uint64_t offset, std::span<char> into) {
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  const NtCalls& calls = nt_calls();
  if (calls.read_file && calls.status_to_error) {
    // The handle is synchronous (no FILE_FLAG_OVERLAPPED): the call returns
    // once the bytes are there.
    constexpr LONG kEndOfFile = static_cast<LONG>(0xC0000011);
    IO_STATUS_BLOCK io{};
    LARGE_INTEGER from;
    from.QuadPart = static_cast<LONGLONG>(offset);
    const LONG status = calls.read_file(raw(file), nullptr, nullptr, nullptr, &io, into.data(), want, &from, nullptr);
    if (status == kEndOfFile) return std::size_t{0};
    if (status != 0) return win32_error(calls.status_to_error(status));
    return static_cast<std::size_t>(io.Information);
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (ReadFile(raw(file), into.data(), want, &n, &at)) return static_cast<std::size_t>(n);
  if (GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
  return last_error();
}

std::error_code write_at(const Handle& file, std::uint64_t offset, std::span<const std::string_view> pieces) {
  for (std::string_view data : pieces) {
    // WriteFile may write fewer bytes than asked; the rest follows.
    while (!data.empty()) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
      DWORD written = 0;
      if (!WriteFile(raw(file), data.data(), chunk, &written, &at)) return last_error();
      if (written == 0) return win32_error(ERROR_WRITE_FAULT);
      data.remove_prefix(written);
      offset += written;
    }
  }
  return {};
}

std::error_code set_size(const Handle& file, std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (SetFileInformationByHandle(raw(file), FileEndOfFileInfo, &end, sizeof(end))) return {};
  return last_error();
}

std::error_code flush(const Handle& file) { return FlushFileBuffers(raw(file)) ? std::error_code{} : last_error(); }

// NTFS keeps a folder's names in its journal with every change; the moves
// themselves are made with MOVEFILE_WRITE_THROUGH.
std::error_code flush_folder(const Folder&) { return {}; }

std::error_code reserve(const Handle&, std::uint64_t, std::uint64_t) { return {}; }

Result<Target> locate(std::string_view host_path) {
  auto path = native_path(host_path);
  if (!path) return path.error();
  const std::wstring name = final_name(*path);
  auto [dir, base] = split_last(name);
  if (base.empty() || base == L"." || base == L"..") return file_errc::bad_path;
  auto folder = folder_of(dir, 0);
  if (!folder) return folder.error();
  const std::wstring full = join(folder->path, base);
  return Target{*std::move(folder), base, full};
}

Result<Target> beside(const Target& target, NativeView name) {
  // By its final path: the handle `target` holds keeps it from being renamed.
  auto folder = folder_of(target.folder.path, 0);
  if (!folder) return folder.error();
  const std::wstring full = join(folder->path, name);
  return Target{*std::move(folder), NativeString(name), full};
}

Result<Handle> open_target(const Target& target, Purpose purpose) {
  const DWORD access = purpose == Purpose::hold ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const DWORD share = purpose == Purpose::hold ? FILE_SHARE_READ : kShareAll;
  Handle h = own(CreateFileW(target.path.c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (h.valid()) return h;
  const std::error_code error = open_error();
  // A folder cannot be opened as a file, nor a file marked read-only for
  // writing: say what stands there.
  const DWORD attributes = GetFileAttributesW(target.path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && is_directory(attributes)) return file_errc::not_a_regular_file;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) && purpose == Purpose::hold)
    return win32_error(ERROR_FILE_READ_ONLY);
  return error;
}

Result<Handle> writer_for(const Target& target, const Handle& held, Purpose purpose) {
  if (purpose == Purpose::hold) {
    // Held without write sharing: only a copy of this very handle may write.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), raw(held), GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
      return last_error();
    return own(copy);
  }
  Handle h = own(CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return open_error();
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!GetFileInformationByHandle(raw(h), &a) || !GetFileInformationByHandle(raw(held), &b)) return last_error();
  if (id_of(a) != id_of(b)) return file_errc::changed;
  return h;
}

Result<FileId> identity_of_name(const Target& target) { return identity_of_entry(target.path); }

Result<bool> try_lock(const Handle& file, LockMode mode) {
  // A byte far past the end of the file, which only copies of this program
  // lock, so that readers of the file are never hindered.
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(raw(file), flags, 0, 1, 0, &at)) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return false;
  return win32_error(code);
}

std::error_code check_writable(const Target&, const FileInfo& info) {
  // A file marked read-only is not replaced, by a rename either.
  return info.read_only ? win32_error(ERROR_FILE_READ_ONLY) : std::error_code{};
}

Result<Handle> create_new(const Folder& folder, NativeView name, bool owner_only) {
  // A backup stays out of sight; a replacement takes the attributes of the
  // file it replaces (keep_metadata), and a new file those of a plain create.
  // WRITE_DAC: it may be given the old file's access list.
  Handle h = own(CreateFileW(join(folder.path, name).c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0, nullptr,
                             CREATE_NEW, owner_only ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return open_error();
  return h;
}

namespace {

// The owner and access list of an open file, and whether that list is
// protected from its folder's.
struct Security {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  bool protected_dacl = false;
  Security() = default;
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;
  ~Security() {
    if (descriptor) LocalFree(descriptor);
  }
  // Every path that sets or compares a list reads one first: the calls it
  // needs are there once this succeeded.
  std::error_code read(HANDLE file) {
    const Advapi32& calls = advapi32();
    if (!calls.get_security_info || !calls.get_security_descriptor_control || !calls.equal_sid ||
        !calls.set_security_info)
      return win32_error(ERROR_PROC_NOT_FOUND);
    const DWORD code =
        calls.get_security_info(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                nullptr, &dacl, nullptr, &descriptor);
    if (code != ERROR_SUCCESS) return win32_error(code);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (calls.get_security_descriptor_control(descriptor, &control, &revision))
      protected_dacl = (control & SE_DACL_PROTECTED) != 0;
    return {};
  }
  bool same_list(const Security& other) const {
    if (!dacl || !other.dacl) return !dacl && !other.dacl;
    return protected_dacl == other.protected_dacl && dacl->AclSize == other.dacl->AclSize &&
           std::memcmp(dacl, other.dacl, dacl->AclSize) == 0;
  }
};

// Gives the new file the old one's access list; an error when it cannot have
// its owner too (only an administrator may give a file away): a rename would
// then lose it.
std::error_code keep_security(HANDLE fresh, HANDLE old) {
  Security was, now;
  if (auto error = was.read(old)) return error;
  if (auto error = now.read(fresh)) return error;
  if (!was.owner || !now.owner || !advapi32().equal_sid(was.owner, now.owner)) return win32_error(ERROR_INVALID_OWNER);
  if (now.same_list(was)) return {};
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      (was.protected_dacl ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD code = advapi32().set_security_info(fresh, SE_FILE_OBJECT, what, nullptr, nullptr, was.dacl, nullptr);
  if (code != ERROR_SUCCESS) return win32_error(code);
  Security set;
  if (auto error = set.read(fresh)) return error;
  return set.same_list(was) ? std::error_code{} : win32_error(ERROR_ACCESS_DENIED);
}

// Whether the file has streams beside its data, which a rename would lose.
bool has_other_streams(HANDLE old) {
  std::vector<unsigned char> buffer(64 * 1024);
  if (!GetFileInformationByHandleEx(old, FileStreamInfo, buffer.data(), static_cast<DWORD>(buffer.size())))
    return false;  // none reported
  for (std::size_t offset = 0;;) {
    const auto* stream = reinterpret_cast<const FILE_STREAM_INFO*>(buffer.data() + offset);
    const std::wstring_view name(stream->StreamName, stream->StreamNameLength / sizeof(wchar_t));
    if (name != L"::$DATA") return true;
    if (stream->NextEntryOffset == 0) return false;
    offset += stream->NextEntryOffset;
  }
}

}  // namespace

Result<Handle> create_own(const Folder& folder, NativeView name, const Handle* like) {
  // Held without sharing until it has `like`'s access list: nobody opens it
  // under the folder's meanwhile.
  auto file = create_new(folder, name, false);
  if (!file || !like) return file;
  Security was;
  std::error_code error = was.read(raw(*like));
  if (!error) {
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        (was.protected_dacl ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD code =
        advapi32().set_security_info(raw(*file), SE_FILE_OBJECT, what, nullptr, nullptr, was.dacl, nullptr);
    if (code != ERROR_SUCCESS) error = win32_error(code);
  }
  if (error) {
    file->reset();
    DeleteFileW(join(folder.path, name).c_str());
    return error;
  }
  return file;
}

std::error_code keep_metadata(const Handle& fresh, const Handle& old, const FileInfo&) {
  if (has_other_streams(raw(old))) return win32_error(ERROR_NOT_SUPPORTED);
  if (auto error = keep_security(raw(fresh), raw(old))) return error;
  // Its attributes and its creation time go with it.
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(raw(old), FileBasicInfo, &basic, sizeof(basic))) return last_error();
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO set{};
  set.CreationTime = basic.CreationTime;
  set.FileAttributes = (basic.FileAttributes & kKept) ? (basic.FileAttributes & kKept) : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(raw(fresh), FileBasicInfo, &set, sizeof(set))) return last_error();
  return {};
}

std::error_code replace(const Target& target, NativeView temporary, Handle& fresh, Handle& held) {
  // The file is held against other writers up to here; its lock stays held.
  // ReplaceFileW replaces a file that others have open (with delete sharing,
  // as the lock's own handle is); Wine's moves the old file away first, for
  // a moment in which the name is gone (lock() waits that moment out).
  fresh.reset();
  held.reset();
  const std::wstring from = join(target.folder.path, temporary);
  if (ReplaceFileW(target.path.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return {};
  const std::error_code error = last_error();
  // A sharing violation means another program opened the file meanwhile: it
  // is left alone.
  if (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_ACCESS_DENIED) return error;
  // Where the file system cannot replace (no support for it), a plain
  // replacing move still swaps the whole file at once.
  if (MoveFileExW(from.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return error;
}

std::error_code rename_new(const Target& target, NativeView temporary, Handle& fresh) {
  fresh.reset();
  if (MoveFileExW(join(target.folder.path, temporary).c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  return last_error();
}

std::error_code remove_file(const Folder& folder, NativeView name) {
  return DeleteFileW(join(folder.path, name).c_str()) ? std::error_code{} : open_error();
}

Result<std::vector<Child>> children_of(const Folder& folder) {
  // Listed through the held handle: exactly the folder that was checked, not
  // whatever its name leads to by now.
  std::vector<Child> children;
  std::vector<unsigned char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS info_class = FileIdBothDirectoryRestartInfo;
  while (
      GetFileInformationByHandleEx(raw(folder.handle), info_class, buffer.data(), static_cast<DWORD>(buffer.size()))) {
    info_class = FileIdBothDirectoryInfo;
    for (std::size_t offset = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
      std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        const DWORD a = entry->FileAttributes;
        Child child{std::move(name), is_directory(a) && !is_link(a), is_link(a), std::nullopt};
        if (!is_directory(a)) child.size = static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
        children.push_back(std::move(child));
      }
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
  const DWORD code = GetLastError();
  if (code != ERROR_NO_MORE_FILES) return win32_error(code);
  return children;
}

Result<std::vector<NativeString>> names_in(const Folder& folder) {
  // Listed anew by its path: Wine keeps what a handle listed once, and these
  // names are asked for again and again while other programs change them.
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(join(folder.path, L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return open_error();
  std::vector<NativeString> names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

Result<Handle> open_in(const Folder& folder, NativeView name) {
  Handle h = own(CreateFileW(join(folder.path, name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return open_error();
  return h;
}

Result<Folder> state_folder(bool create) {
  wchar_t base[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return generic(std::errc::no_such_file_or_directory);
  auto dir = long_form(std::wstring(base, n) + L"\\Tarnwick\\backups");
  if (!dir) return last_error();
  if (create) {
    CreateDirectoryW(split_last(*dir).first.c_str(), nullptr);
    if (!CreateDirectoryW(dir->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return last_error();
  }
  return folder_of(*dir, 0);
}

std::int64_t now() {
  FILETIME t;
  GetSystemTimePreciseAsFileTime(&t);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

std::int64_t stamp_ticks_per_second() { return 10'000'000; }

namespace {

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
    Handle h = own(CreateFileW(dos, access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
    HeapFree(GetProcessHeap(), 0, dos);
    return h;
  };
  Handle table = open_unix("/proc/self/mountinfo", GENERIC_READ, 0);
  if (!table.valid()) return mounts;
  std::string text;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(raw(table), chunk, sizeof(chunk), &n, nullptr) && n > 0) text.append(chunk, n);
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
    if (folder.valid() && GetFileInformationByHandle(raw(folder), &info)) mounts.push_back(id_of(info));
  }
  return mounts;
}

}  // namespace

Mounts::Mounts() : points_(unix_mount_points()) {}
Mounts::~Mounts() = default;

std::uint64_t Mounts::of(const Folder&, const FileId& id) const {
  // A folder that a Unix mount stands on is a file system of its own, known
  // by its own identity; any other is its volume's.
  if (std::find(points_.begin(), points_.end(), id) != points_.end()) return (id.index * 0x9E3779B97F4A7C15ull) | 1;
  return id.volume << 1;
}

Result<OpenedFolder> open_child_folder(const Folder& parent, NativeView name) {
  const std::wstring path = join(parent.path, name);
  auto entry = open_own(path, true);
  if (!entry) return entry.error();
  const DWORD a = entry->info.dwFileAttributes;
  if (!is_directory(a) || is_link(a)) return generic(std::errc::not_a_directory);
  return OpenedFolder{{std::move(entry->handle), path}, id_of(entry->info)};
}

Result<OpenedFolder> open_parent(const Folder& current, const FileId& expected) {
  // Opened by its path, and only when it is still the folder the walk came
  // down through.
  const std::wstring path = split_last(current.path).first;
  auto entry = open_own(path, true);
  if (!entry || id_of(entry->info) != expected) return file_errc::moved;
  return OpenedFolder{{std::move(entry->handle), path}, expected};
}

Result<Kind> kind_of(const Folder& parent, NativeView name) {
  auto entry = open_own(join(parent.path, name), false);
  if (!entry) return entry.error();
  const DWORD a = entry->info.dwFileAttributes;
  if (!is_directory(a)) return Kind::other;
  return is_link(a) ? Kind::link_to_folder : Kind::folder;
}

Result<std::uint64_t> delete_child(const Folder& parent, const Child& child) {
  // A plain file as listed, the common case: four requests to Wine's server
  // (the open, the final path, the deletion, the close) where open_own's
  // look at the entry alone costs twenty (it asks the volume's serial number
  // of the mount manager). The final path stays: under Wine a Unix symbolic
  // link to a file is listed and opened as a plain file, and deleting it by
  // any means deletes the file it names.
  if (!child.folder && !child.link) {
    if (auto file = open_listed_file(parent, child.name)) {
      if (!*file) return file->error();
      const std::wstring path = join(parent.path, child.name);
      if (!same_path(final_path(raw(**file), path), path)) return file_errc::resolves_elsewhere;
      if (auto error = delete_by_handle(raw(**file))) return error;
      // The size the listing gave a moment ago: asking the handle would cost
      // another request.
      return child.size.value_or(0);
    }
  }
  auto entry = open_own(join(parent.path, child.name), false);
  if (!entry) return entry.error();
  const DWORD a = entry->info.dwFileAttributes;
  if (is_directory(a) && !is_link(a)) return generic(std::errc::is_a_directory);
  const std::uint64_t size =
      is_directory(a) || is_link(a)
          ? 0
          : (static_cast<std::uint64_t>(entry->info.nFileSizeHigh) << 32) | entry->info.nFileSizeLow;
  if (auto error = delete_by_handle(raw(entry->handle))) return error;
  return size;
}

std::error_code remove_child_folder(const Folder&, OpenedFolder& child, NativeView) {
  if (auto error = delete_by_handle(raw(child.folder.handle))) return error;
  return child.folder.handle.close();
}

std::uint64_t size_of_child(const Folder&, const Child& child) { return child.size.value_or(0); }

Result<std::pair<Folder, NativeString>> open_holder(NativeView path) {
  NativeString whole(path);
  while (whole.size() > 1 && (whole.back() == L'\\' || whole.back() == L'/')) whole.pop_back();
  auto [dir, name] = split_last(whole);
  if (name.empty()) return file_errc::refused_path;
  auto folder = folder_of(dir, 0);
  if (!folder) return folder.error();
  return std::pair{*std::move(folder), name};
}

Result<Folder> open_folder(NativeView path) { return folder_of(NativeString(path), 0); }

Result<bool> exists(NativeView path) {
  if (GetFileAttributesW(NativeString(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD code = GetLastError();
  if (not_found(code)) return false;
  return win32_error(code);
}

Result<NativeString> absolute_folder(std::string_view utf8) {
  if (utf8.empty()) return generic(std::errc::no_such_file_or_directory);
  const auto converted = textops::win32::utf8_to_wide(utf8);
  if (!converted) return file_errc::bad_path;
  const std::wstring& wide = *converted;
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return last_error();
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return open_error();
  if (!is_directory(attributes)) return generic(std::errc::not_a_directory);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return full;
}

Result<FileId> identity_of(NativeView path) {
  Handle h = own(open_attributes(NativeString(path)));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.valid()) return open_error();
  if (!GetFileInformationByHandle(raw(h), &info)) return last_error();
  return id_of(info);
}

Result<FileId> identity_of_entry(NativeView path) {
  Handle h = own(open_attributes(NativeString(path), FILE_FLAG_OPEN_REPARSE_POINT));
  BY_HANDLE_FILE_INFORMATION info;
  if (!h.valid()) return open_error();
  if (!GetFileInformationByHandle(raw(h), &info)) return last_error();
  return id_of(info);
}

NativeString own_program() {
  std::wstring exe(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return {};
    if (n < exe.size()) {
      exe.resize(n);
      return exe;
    }
    exe.resize(exe.size() * 2);  // cut short: try a larger buffer
  }
}

FailureKind failure_kind_of_system(int value) {
  switch (value) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FailureKind::in_use;
    case ERROR_ACCESS_DENIED:
      return FailureKind::denied;
    case ERROR_FILE_READ_ONLY:
    case ERROR_WRITE_PROTECT:
      return FailureKind::read_only;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FailureKind::disk_full;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return FailureKind::missing;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FailureKind::no_memory;
    default:
      return FailureKind::other;
  }
}

namespace {

// Whether this process runs under Wine, whose deletions follow the Unix
// file's mode where Windows' rules differ.
bool under_wine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

// The rights an open handle holds; nullopt when the system does not say.
std::optional<ACCESS_MASK> granted_access(HANDLE handle) {
  struct BasicInformation {  // ntdll's OBJECT_BASIC_INFORMATION
    ULONG attributes;
    ACCESS_MASK granted;
    ULONG handles;
    ULONG pointers;
    ULONG reserved[10];
  };
  using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  static const QueryObject query = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Through void*: the address is of a function with another signature than FARPROC's.
    return ntdll ? reinterpret_cast<QueryObject>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryObject")))
                 : nullptr;
  }();
  constexpr int kObjectBasicInformation = 0;
  BasicInformation info{};
  if (!query || query(handle, kObjectBasicInformation, &info, sizeof(info), nullptr) < 0) return std::nullopt;
  return info.granted;
}

// Why delete_by_handle would fail on the entry open as `handle`: open_own
// got no right to delete it (and fell back to an open without), or it is
// marked read-only, which the system refuses to delete (Wine only for files:
// a folder's read-only attribute there is its Unix mode, which no deletion
// looks at).
std::error_code disposition_refused(HANDLE handle, DWORD attributes) {
  const auto granted = granted_access(handle);
  if (granted && (*granted & DELETE) == 0) return win32_error(ERROR_ACCESS_DENIED);
  const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only && (!is_directory(attributes) || !under_wine())) return win32_error(ERROR_ACCESS_DENIED);
  return {};
}

// FormatMessageW's text for `code` in `language`; empty when it has none.
std::wstring message_text(DWORD code, DWORD language) {
  wchar_t* buffer = nullptr;
  // Inserts ("%1") stay as they are: there is nothing to put in them.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  return text;
}

}  // namespace

Result<std::uint64_t> may_delete(const Folder& parent, const Child& child) {
  // Opened as delete_child opens it: the same sharing, the same checks.
  auto entry = open_own(join(parent.path, child.name), false);
  if (!entry) return entry.error();
  const DWORD a = entry->info.dwFileAttributes;
  if (is_directory(a) && !is_link(a)) return generic(std::errc::is_a_directory);
  if (auto refused = disposition_refused(raw(entry->handle), a)) return refused;
  if (is_directory(a) || is_link(a)) return std::uint64_t{0};
  return (static_cast<std::uint64_t>(entry->info.nFileSizeHigh) << 32) | entry->info.nFileSizeLow;
}

std::error_code may_remove_folder(const Folder&, OpenedFolder& child, NativeView) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(raw(child.folder.handle), &info)) return last_error();
  return disposition_refused(raw(child.folder.handle), info.dwFileAttributes);
}

Text system_words(int value) {
  const auto code = static_cast<DWORD>(value);
  std::wstring text = message_text(code, GetUserDefaultUILanguage());
  if (text.empty()) text = message_text(code, 0);  // the system's fallbacks, US English last
  // On one line, without the line end and the full stop the texts close with:
  // the messages around them punctuate.
  std::replace_if(
      text.begin(), text.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
  while (!text.empty() && (text.back() == L' ' || text.back() == L'.' || text.back() == L'\x3002')) text.pop_back();
  if (!text.empty()) return shown(text);
  // The code this program's own writes give a read-only file, which Wine has no text for.
  if (code == ERROR_FILE_READ_ONLY) return "The file is read-only";
  // Large codes are HRESULTs and NTSTATUSes, which people write in hex.
  char named[32];
  if (code > 0xFFFF) {
    std::snprintf(named, sizeof(named), "Windows error 0x%08lX", code);
  } else {
    std::snprintf(named, sizeof(named), "Windows error %lu", code);
  }
  return named;
}

Text c_library_words(int value) {
  // msvcrt's words, in English; "Unknown error" for the codes it does not
  // know, the newer POSIX ones among them.
  std::string words = std::generic_category().message(value);
  if (words.empty() || words.starts_with("Unknown error")) return {};
  return words;
}

}  // namespace platform::sys
