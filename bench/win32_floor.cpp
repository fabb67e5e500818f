// The fair floors of the Windows program, each a minimal Win32 program:
//   (no arguments)      a window with the same six controls at their places,
//                       the same texts and font, and the same 100 + 100 rows
//                       added to its list boxes, and no file access; it ends
//                       once painted, as the probe does;
//   --document FILE     the same window over a market document: the file
//                       read and split the plain way (floor_document.h), and
//                       its rows in virtual list boxes that hold none and
//                       draw a row as it shows (owner-drawn, no data);
//   --purge FOLDER      a trim with purge of the document's first market in
//                       use: the document written with its code taken out
//                       (a new file, flushed, moved over it), then its data
//                       folder deleted, one delete per file and per folder.
// Usage: win32_floor.exe [--document FILE | --purge FOLDER]
#include <windows.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "bench/floor_document.h"
#include "bench/synthetic.h"
#include "bench/win32_painted.h"
#include "bench/win32_read_whole.h"
#include "textops/wide.h"

namespace {

using bench::read_whole;

std::wstring wide(std::string_view cp936) { return textops::win32::cp936_to_wide_for_display(cp936); }

const bench::FloorDocument* g_document = nullptr;
HWND g_lists[2] = {};

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DRAWITEM && g_document) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (item.itemAction == ODA_FOCUS) {
      DrawFocusRect(item.hDC, &item.rcItem);
      return TRUE;
    }
    const auto& rows = item.hwndItem == g_lists[0] ? g_document->in_use : g_document->trimmed;
    std::wstring text;
    if (item.itemID < rows.size()) {
      const auto& row = rows[item.itemID];
      text = wide(std::string(g_document->name(row)) + std::string(100, ' ') + std::string(g_document->code(row)));
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ font = SelectObject(item.hDC, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    RECT rect = item.rcItem;
    ExtTextOutW(item.hDC, rect.left + 1, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
    SelectObject(item.hDC, font);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &rect);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A control of the layout as the program makes it; an owner-drawn list holds
// no rows, only their count.
HWND add_control(HWND window, HINSTANCE instance, WPARAM font, const app::ControlSpec& c, bool owner_drawn) {
  const wchar_t* cls = c.control_class == app::ControlClass::选择框 ? L"BUTTON"
                       : c.control_class == app::ControlClass::标签 ? L"STATIC"
                                                                    : L"LISTBOX";
  DWORD child_style = WS_CHILD | WS_VISIBLE;
  if (c.control_class == app::ControlClass::选择框) child_style |= BS_AUTOCHECKBOX | BS_MULTILINE | BS_VCENTER;
  if (c.control_class == app::ControlClass::列表框) {
    child_style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    if (owner_drawn) child_style |= LBS_OWNERDRAWFIXED | LBS_NODATA;
  }
  HWND child = CreateWindowExW(c.control_class == app::ControlClass::列表框 ? WS_EX_CLIENTEDGE : 0, cls,
                               textops::win32::cp936_to_wide_for_display(c.text).c_str(), child_style, c.left, c.top,
                               c.width, c.height, window, nullptr, instance, nullptr);
  SendMessageW(child, WM_SETFONT, font, FALSE);
  return child;
}

// The rows of a list: the count of the document's, drawn as they are shown,
// or without a document 200 made-up rows the list box holds.
void fill_list(HWND list, WPARAM font, bool in_use, const bench::FloorDocument* document) {
  if (!document) {
    for (const std::string& row : bench::synthetic_rows(200, 2, in_use))
      ListBox_AddString(list, textops::win32::cp936_to_wide_for_display(row).c_str());
    return;
  }
  HDC dc = GetDC(list);
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(list, dc);
  ListBox_SetItemHeight(list, 0, metrics.tmHeight + 1);
  SendMessageW(list, LB_SETCOUNT, (in_use ? document->in_use : document->trimmed).size(), 0);
}

int show_window(const bench::FloorDocument* document) {
  g_document = document;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"floor";
  RegisterClassExW(&wc);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  HWND window =
      CreateWindowExW(0, L"floor", L"Tarnwick", style, (GetSystemMetrics(SM_CXSCREEN) - 448) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - 254) / 2, 448, 254, nullptr, nullptr, instance, nullptr);
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (const app::ControlSpec& c : app::kLayout) {
    HWND child = add_control(window, instance, font, c, document != nullptr);
    if (c.control_class != app::ControlClass::列表框) continue;
    const bool in_use = *c.list == app::kInUseList;
    if (document) g_lists[in_use ? 0 : 1] = child;
    fill_list(child, font, in_use, document);
  }
  ShowWindow(window, SW_SHOWNORMAL);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (msg.message == WM_PAINT && msg.hwnd == window) bench::paint_children_and_exit();
  }
  return 0;
}

// Every file and folder under `folder`, then the folder itself.
bool delete_tree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    ok = ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? delete_tree(path) : DeleteFileW(path.c_str())) && ok;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return RemoveDirectoryW(folder.c_str()) && ok;
}

int purge(const std::wstring& host) {
  const std::wstring file = host + L"\\cfg\\system\\simpleconfig\\Market.xml";
  std::string bytes;
  if (!read_whole(file, bytes)) return 2;
  const bench::FloorDocument doc = bench::split_document(bytes);
  if (doc.in_use.empty()) return 2;
  const std::string_view text(bytes), list = doc.list();
  const std::size_t space = list.find(' ');
  const std::string_view pieces[] = {text.substr(0, doc.list_begin),
                                     space == list.npos ? std::string_view() : list.substr(space + 1),
                                     text.substr(doc.list_end)};
  const std::wstring temporary = file + L".floor";
  HANDLE out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 3;
  for (const std::string_view piece : pieces) {
    DWORD n = 0;
    if (!piece.empty() &&
        (!WriteFile(out, piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr) || n != piece.size()))
      return 3;
  }
  if (!FlushFileBuffers(out) || !CloseHandle(out)) return 3;
  if (!MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 3;
  const std::wstring code = wide(doc.code(doc.in_use.front()));
  return delete_tree(host + L"\\DATA\\" + code) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--purge") return purge(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"--document") {
    static std::string bytes;
    if (!read_whole(argv[2], bytes)) return 2;
    static const bench::FloorDocument document = bench::split_document(bytes);
    return show_window(&document);
  }
  return show_window(nullptr);
}
