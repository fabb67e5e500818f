/*
 * Holds the window's expected behaviour as a table of scenarios, each driving a WindowDriver and
 * comparing what it shows with the files of a TerminalFolder. The folder starts with a market
 * document and a start script; a scenario may change them, then queues its answers to coming
 * dialogs or menus, opens the window, acts, and waits with idle or told before it looks. Checks
 * records failures and lets the scenario go on, so a scenario returns early by itself where later
 * steps depend on a failed one. window_scenarios gives the table to the caller.
 */
#include "support/window_contract.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <utility>

#include "hostcfg/im_switch.h"
#include "hostcfg/market_document.h"
#include "messages/messages.h"
#include "messages/told.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/controls_contract.h"
#include "support/file_bytes.h"
#include "support/market_xml.h"
#include "support/unwritable.h"
#include "textops/codepage.h"

namespace testing_support::window {

namespace fs = std::filesystem;

// Steps depend on each other here: the folders must exist before their paths are used, and the
// environment names the state folder before any window starts. The user store is built last among
// these, in a folder inside state_.
TerminalFolder::TerminalFolder() {
  std::random_device random;
  root_ = fs::temp_directory_path() / ("tarnwick-window-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(root_);
  // Resolved only after creation, since canonical fails on a missing path. Every path handed out
  // later is built on the resolved form, so links in the temporary path cannot make two names for
  // one file.
  root_ = fs::canonical(root_);
  const std::u8string u8 = root_.u8string();
  std::string utf8(u8.begin(), u8.end());
  for (char& c : utf8) {
    if (c == '/') c = '\\';
  }
  // A root that code page 936 cannot hold leaves host_root_ empty; nothing is reported at this
  // point.
  host_root_ = textops::utf8_to_cp936(utf8).value_or("");
  // Where an in-place rewrite keeps its backup: the test's own, not the user's.
  state_ = fs::path(root_.string() + "-state");
  fs::create_directories(state_);
  set_environment("XDG_STATE_HOME", state_.string());
  set_environment("LOCALAPPDATA", state_.string());
  user_store_.emplace(state_ / "config");
  // The markets entry names SH and SZ, so these two count as in use; HK has a section but is not
  // in the entry, so it counts as trimmed. Many scenarios rely on just these three rows.
  put_market(market_document("SH SZ", section("SH", "上海") + section("SZ", "深圳") + section("HK", "香港")));
  // With the two-line script 选择框2 starts unchecked; a scenario that wants it checked writes
  // kOneLineScript.
  write_bytes(script(), hostcfg::kTwoLineScript);
}

TerminalFolder::~TerminalFolder() {
  // The store lets go of what it replaced before the folder it was given is deleted. Removal
  // errors are ignored, because a destructor must not throw.
  user_store_.reset();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
  fs::remove_all(state_, ignored);
}

void TerminalFolder::put_market(std::string_view bytes) const { write_bytes(market(), bytes); }
std::string TerminalFolder::market_bytes() const { return read_bytes(market()); }
std::string TerminalFolder::script_bytes() const { return read_bytes(script()); }

// One file lies directly in DATA/<code> and one a level deeper, so a purge has to go into nested
// folders to remove the tree.
void TerminalFolder::put_data_folder(std::string_view code) const {
  fs::create_directories(data(code) / "day");
  write_bytes(data(code) / "quotes.dat", "q");
  write_bytes(data(code) / "day" / "1.dat", "d");
}

// Spreads the files over 100 folders by remainder: file 250 goes to folder 50. The files are
// empty, so purging them frees 0 bytes however many there are, which purge_captions counts on.
void TerminalFolder::put_data_tree(std::string_view code, int files) const {
  for (int i = 0; i < 100; ++i) fs::create_directories(data(code) / std::to_string(i));
  for (int i = 0; i < files; ++i) write_bytes(data(code) / std::to_string(i % 100) / std::to_string(i), "");
}

namespace {

// Walks the text one character at a time, taking the length from the lead byte and then testing
// the bytes that follow. 上 in UTF-8 is E4 B8 8A: E4 gives length 3, and B8 and 8A both have the
// top bits 10. In code page 936 it is C9 CF: C9 gives length 2, but CF has the top bits 11, so the
// text is refused.
bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Bytes 0x80 to 0xC1 cannot begin a character: they are continuation bytes or leads of
    // overlong forms, and give 0.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // Length 0 must leave here, or the loop would never advance. The second test stops a character
    // cut off at the end before its missing bytes are read.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A text as a failure shows it: quoted, the control characters as \xNN, and
// every byte past ASCII too when it is no UTF-8 (a row's code page 936 bytes).
std::string as_seen(std::string_view text) {
  // Decided once for the whole text: a single invalid sequence makes every byte past ASCII appear
  // as \xNN, so a failure never mixes readable characters with raw bytes.
  const bool utf8 = valid_utf8(text);
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F && (byte < 0x80 || utf8)) {
      out += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    // High half first, always two digits: byte 0x09 is written as \x09.
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out + "\"";
}

std::string listed(const std::vector<std::string>& rows) {
  std::string out = "{";
  // A size above 1 means a row already follows the opening brace, so the comma goes only between
  // rows; an empty list reads {}.
  for (const auto& row : rows) out += (out.size() > 1 ? ", " : "") + as_seen(row);
  return out + "}";
}

}  // namespace

// Builds one line of the form "file.cpp:12: trace: what (seen)" and stores it. The result is
// always false, which lets the checks below end in "holds || fail(...)" and hand their outcome to
// the caller.
bool Checks::fail(std::string_view what, const std::string& seen, Where where) {
  std::string failure = fs::path(where.file).filename().string() + ":" + std::to_string(where.line) + ": ";
  for (const auto& trace : traces_) failure += trace + ": ";
  failure += what;
  // expect passes an empty text here, since it has no values to show, and then no brackets are
  // written.
  if (!seen.empty()) failure += " (" + seen + ")";
  failures_.push_back(std::move(failure));
  return false;
}

// Because || stops at true, a check that holds records nothing; the caller can use the result to
// leave the scenario.
bool Checks::expect(bool holds, std::string_view what, Where where) { return holds || fail(what, "", where); }

// The texts of got and want are put together only after the comparison has failed. as_seen keeps
// differences such as a trailing space or a control character visible.
bool Checks::equal(const std::string& got, const std::string& want, std::string_view what, Where where) {
  return got == want || fail(what, "got " + as_seen(got) + ", not " + as_seen(want), where);
}

// Sizes are cast to long long by the callers so that they reach this overload without ambiguity.
bool Checks::equal(long long got, long long want, std::string_view what, Where where) {
  return got == want || fail(what, "got " + std::to_string(got) + ", not " + std::to_string(want), where);
}

bool Checks::equal(const std::vector<std::string>& got, const std::vector<std::string>& want, std::string_view what,
                   Where where) {
  return got == want || fail(what, "got " + listed(got) + ", not " + listed(want), where);
}

// An empty part is found in every text, so this check then holds, while lacks with an empty part
// fails.
bool Checks::contains(const std::string& text, std::string_view part, std::string_view what, Where where) {
  return text.find(part) != std::string::npos || fail(what, as_seen(part) + " not in " + as_seen(text), where);
}

bool Checks::lacks(const std::string& text, std::string_view part, std::string_view what, Where where) {
  return text.find(part) == std::string::npos || fail(what, as_seen(part) + " in " + as_seen(text), where);
}

namespace {

using app::CheckBox;
using app::ListBox;
// The two lists rows move between: markets in use on the left, trimmed ones on the right.
// Scenarios use these names in place of the control numbers.
constexpr ListBox kInUse = ListBox::列表框1;
constexpr ListBox kTrimmed = ListBox::列表框2;
const std::string kFailureCaption = "Orvalent-本工具只能用于新金融终端";
// Must stay as long as the run of spaces that item() writes, because shown_item and item describe
// the same row, one in UTF-8 and one in code page 936.
const std::string kGap(100, ' ');

// The same three sections in the same order as the TerminalFolder constructor writes.
std::string sections() { return section("SH", "上海") + section("SZ", "深圳") + section("HK", "香港"); }
// document("SH SZ") is therefore byte for byte the starting document, and a scenario can state the
// expected file after a move by naming only the markets left, as in document("SH").
std::string document(std::string_view markets) { return market_document(markets, sections()); }
// A row as the user reads it (UTF-8).
std::string shown_item(std::string_view name, std::string_view code) {
  // Name, gap and code in the order item() uses, but without conversion.
  return std::string(name) + kGap + std::string(code);
}
std::string shown(std::string_view cp936) { return textops::cp936_to_utf8_for_display(cp936); }

// A file as a message names it to the user (UTF-8), in the platform's form.
std::string named(const fs::path& file) {
  // make_preferred changes the path it is called on, so it works on a copy and the caller's path
  // stays as it was.
  const std::u8string u8 = fs::path(file).make_preferred().u8string();
  return {u8.begin(), u8.end()};
}

// An empty list gives an empty text, so the check that uses it fails with a message and does not
// read a missing row.
std::string first(const std::vector<std::string>& rows) { return rows.empty() ? std::string() : rows.front(); }

// The rows the window's lists hold, as bytes.
std::vector<std::string> rows(WindowDriver& w, ListBox list) {
  // Asks the window's logic, whereas shown_rows asks what is displayed; scenarios compare both to
  // catch a list that holds one thing and shows another. Each row is copied, so the result stays
  // valid after later moves.
  std::vector<std::string> out;
  const app::MarketLists& lists = w.logic().lists();
  out.reserve(lists.count(list));
  for (int i = 0; i < lists.count(list); ++i) out.emplace_back(lists.row(list, i));
  return out;
}

bool idle(WindowDriver& w) {
  // Waits with a longer limit than the driver's default call does, to leave room for the purge of
  // a large tree.
  return w.wait_until([&] { return !w.logic().busy(); }, 120);
}

bool told(WindowDriver& w, std::size_t dialogs) {
  // Counts the dialogs told so far, not new ones: a scenario waiting for its second dialog passes
  // 2, even after the first has gone.
  return w.wait_until([&] { return w.dialogs().size() >= dialogs; });
}

// The dialog told `n`-th (from 0), or an empty one.
Dialog dialog(WindowDriver& w, std::size_t n) {
  // An index past the end gives a default Dialog, so the checks on its text fail in the ordinary
  // way.
  const auto all = w.dialogs();
  return n < all.size() ? all[n] : Dialog{};
}

int purge_files(WindowDriver& w) {
  // The environment may set the number of files, for a longer or shorter purge; when the variable
  // is empty the driver's own number is used.
  const std::string asked = environment("TARNWICK_PURGE_FILES");
  return asked.empty() ? w.purge_files() : std::atoi(asked.c_str());
}

// Rectangles are compared as text so that a failure shows both: left 328, top 10, width 100 and
// height 20 read "328,10 100x20", and a control with no rectangle reads "none".
std::string shown_rect(const std::optional<Rect>& r) {
  if (!r) return "none";
  return std::to_string(r->left) + "," + std::to_string(r->top) + " " + std::to_string(r->width) + "x" +
         std::to_string(r->height);
}

std::string state_name(BoxState state) {
  switch (state) {
    case BoxState::unchecked:
      return "unchecked";
    case BoxState::checked:
      return "checked";
    case BoxState::partly:
      return "partly checked";
  }
  // Reached only by a value outside the three states; the "?" then matches none of the expected
  // names.
  return "?";
}

// Looks at the window after build and before fill, the one stage at which its layout and defaults
// can be seen without anything from the terminal folder.
void laid_out_with_both_boxes_checked(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.build(), "the window is built")) return;
  // Before any file is read.
  c.equal(state_name(w.box_state(CheckBox::选择框1)), "checked", "选择框1 starts checked");
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "checked", "选择框2 starts checked");
  c.equal(w.caption(), "Tarnwick", "the caption");
  const Frame frame = w.frame();
  c.expect(frame.fixed_size, "the user cannot resize the window");
  c.expect(!frame.minimize_button && !frame.maximize_button, "no minimise and no maximise button");
  c.expect(frame.close_button && frame.system_menu, "a close button and a system menu");
  // One entry per control: its name, its place and size in the window, its text, and whether it
  // may take the focus. The two labels are the ones that may not.
  const struct {
    const char* name;
    Rect at;
    const char* text;
    bool focus;
  } controls[] = {
      {"选择框2", {328, 10, 100, 20}, "禁止即时通讯", true},
      {"选择框1", {112, 10, 100, 20}, "清理本地数据", true},
      {"标签2", {232, 9, 80, 20}, "已被精简市场", false},
      {"标签1", {16, 9, 80, 20}, "正在使用市场", false},
      {"列表框2", {232, 31, 200, 180}, "", true},
      {"列表框1", {16, 31, 200, 180}, "", true},
  };
  for (const auto& control : controls) {
    // Added to each description, so that a failure inside the loop names the control it is about.
    const std::string of = std::string(" of ") + control.name;
    c.equal(shown_rect(w.geometry(control.name)), shown_rect(control.at), "the place and size" + of);
    c.equal(w.text_of(control.name), control.text, "the text" + of);
    c.expect(w.takes_focus(control.name) == control.focus, "whether the focus goes" + of);
    c.expect(w.enabled(control.name), "enabled from the start:" + of);
  }
  for (const ListBox list : {kInUse, kTrimmed}) {
    c.expect(!w.scrolls_sideways(list), "a list never scrolls sideways");
    // -1 is how the lists report that no row is selected; an unfilled list must say so from the
    // start.
    c.equal(w.shown_rows(list), {}, "the lists are empty before the window is filled");
    c.equal(w.shown_selection(list), -1, "and have no row selected");
  }
}

// Takes the steps of opening one by one, build, fill, then show, in order to look between them.
void filled_before_showing_and_centred(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.build(), "the window is built")) return;
  w.fill();
  // Stays -1 if the list is never painted, which fails the check below just as a paint of an empty
  // list (0) would.
  int rows_when_first_painted = -1;
  // Hooked in before show, so that it catches the first paint the user could see.
  w.on_next_paint(kInUse, [&] { rows_when_first_painted = static_cast<int>(w.shown_rows(kInUse).size()); });
  if (!c.expect(w.show(), "the window shows")) return;
  c.equal(rows_when_first_painted, 2, "the window is shown already filled");
  c.equal(w.caption(), "Tarnwick", "the caption");
  c.equal(w.shown_rows(kInUse), {shown_item("上海", "SH"), shown_item("深圳", "SZ")},
          "列表框1 shows the markets in use");
  // The same rows in the form the logic keeps, code page 936 bytes, set against the UTF-8 the list
  // displays.
  c.equal(rows(w, kInUse), {item("上海", "SH"), item("深圳", "SZ")}, "列表框1 holds their rows as bytes");
  c.equal(w.shown_rows(kTrimmed), {shown_item("香港", "HK")}, "列表框2 shows the trimmed market");
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "unchecked", "选择框2: the script holds the IM line");
  c.equal(state_name(w.box_state(CheckBox::选择框1)), "checked", "选择框1 stays checked");
  const Frame frame = w.frame();
  // 448 x 254 is the outer size, frame included. On a screen of 1920 x 1080 the expected corner is
  // (1920 - 448) / 2 = 736 from the left and (1080 - 254) / 2 = 413 from the top.
  const Rect centred{(frame.screen_width - 448) / 2, (frame.screen_height - 254) / 2, 448, 254};
  c.equal(shown_rect(frame.outer), shown_rect(centred), "448 x 254 with its frame, centred on the screen");
  c.expect(w.wait_active(), "the window becomes the active one");
  c.equal(w.focused(), "列表框1", "the focus starts in 列表框1");
}

// The failure caption, word for word, from the first paint on; a question
// names the folder and why, with the window's own buttons; declined, the
// window stays as it is.
void failure_caption_with_empty_lists(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // Removed before build, so the first load already finds no document.
  fs::remove(s.folder.market());
  // The answer is queued before the window can ask; the dialog then finds it waiting.
  w.answer({decline()});
  if (!c.expect(w.build(), "the window is built")) return;
  w.fill();
  std::string caption_when_first_painted;
  // Reads the caption inside the paint itself. Reading it only after show would not notice a
  // normal caption that was replaced a moment later.
  w.on_next_paint(kInUse, [&] { caption_when_first_painted = w.caption(); });
  if (!c.expect(w.show(), "the window shows")) return;
  c.equal(caption_when_first_painted, kFailureCaption, "the failure caption from the first paint on");
  c.equal(w.caption(), kFailureCaption, "the failure caption");
  c.equal(w.shown_rows(kInUse), {}, "列表框1 is empty");
  c.equal(w.shown_rows(kTrimmed), {}, "列表框2 is empty");
  if (!c.expect(told(w, 1), "a question is asked")) return;
  const Dialog asked = dialog(w, 0);
  c.expect(asked.kind == Dialog::Kind::question, "it is a question");
  const textops::Text host_root = s.folder.host_root();
  // The expected question is built by loading the same folder again, so it carries the same reason
  // as the window's own attempt. The contains checks after it look for the folder and the document
  // in their own right.
  c.equal(asked.text,
          shown(messages::folder_unusable(platform::display_path(host_root),
                                          hostcfg::MarketConfig(hostcfg::HostFolder(host_root)).load_document())),
          "the question says why the folder cannot be used");
  c.contains(asked.text, w.shown_path(s.folder.root()), "the question names the folder tried");
  c.contains(asked.text, w.shown_path("cfg/system/simpleconfig/Market.xml"), "and the document looked for");
  c.equal(asked.accept, "选择文件夹…", "its first button opens the picker");
  c.equal(asked.reject, "取消", "its second button cancels");
  // Lets pending events run first, so that a second dialog on its way would be seen by the next
  // check.
  w.settle();
  c.expect(!w.dialog_open(), "declined, no dialog stays open");
  c.equal(w.caption(), kFailureCaption, "declined, the caption stays");
}

// The question's button opens the picker, titled and labelled in Chinese; a
// folder that is not a terminal's is refused with its reason, and the one that
// is is loaded as a start would load it; moves then go to it.
void wrong_folder_offers_the_picker(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  fs::remove(s.folder.market());
  const fs::path picked = s.folder.root() / "picked";
  const fs::path empty = s.folder.root() / "empty";
  // Differs from the first folder in both files: SZ and HK are in use here, and the one-line
  // script checks 选择框2. Rows or a box left over from the first folder could not pass the checks.
  write_bytes(picked / "cfg/system/simpleconfig/Market.xml", document("SZ HK"));
  write_bytes(picked / "cfg/system/dzh_main/dzhmain.ds", hostcfg::kOneLineScript);
  fs::create_directories(empty);
  // Used in this order: accept the first question, pick the empty folder, accept the question that
  // refuses it, pick the good folder.
  w.answer({accept(), pick(empty), accept(), pick(picked)});
  if (!c.expect(w.open(), "the window opens")) return;
  c.expect(w.wait_until([&] { return w.caption() == "Tarnwick"; }), "the folder picked is loaded");
  const auto seen = w.dialogs();
  // The dialogs are read by position below, so the scenario ends here if there are not exactly
  // four.
  if (!c.equal(static_cast<long long>(seen.size()), 4, "a question, the picker, a question, the picker")) return;
  // Positions 1 and 3 are the pickers; 0 and 2 are the questions before them.
  for (const std::size_t n : {1u, 3u}) {
    c.expect(seen[n].kind == Dialog::Kind::picker, "the question's button opens the picker");
    c.equal(seen[n].text, shown(messages::choose_terminal_folder()), "the picker's title");
    c.equal(seen[n].accept, "选择这个文件夹", "the picker's button");
  }
  c.contains(seen[2].text, w.shown_path(empty), "the folder refused is named");
  c.contains(seen[2].text, "中没有市场配置文件", "with its reason");
  c.equal(rows(w, kInUse), {item("深圳", "SZ"), item("香港", "HK")}, "the markets of the folder picked");
  c.equal(first(w.shown_rows(kInUse)), shown_item("深圳", "SZ"), "shown");
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "checked", "选择框2 from the script of the folder picked");
  // Turned off so that the move concerns the document alone.
  w.host().set_checked(CheckBox::选择框1, false);
  w.double_click_row(kInUse, 0);
  c.expect(idle(w), "the move ends");
  // The trim of SZ from "SZ HK" leaves "HK", in the picked folder's document.
  c.equal(read_bytes(picked / "cfg/system/simpleconfig/Market.xml"), document("HK"), "moves go to the folder picked");
  c.expect(!fs::exists(s.folder.market()), "and nothing to the folder tried first");
}

// A document this user cannot read now (another program holds it, no
// permission) is told; F5 tells it again while it stays so, coming back to
// the window loads it once it can be read, and F5 then shows what it holds.
void unreadable_document_is_told_and_loaded_again(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // Held through a pointer so that the scenario can make the document readable again halfway, with
  // reset.
  auto held = std::make_unique<Unreadable>(s.folder.market());
  w.answer({decline()});
  if (!c.expect(w.open(), "the window opens")) return;
  if (!c.expect(told(w, 1), "the document is told")) return;
  const std::string message = dialog(w, 0).text;
  // As the document is still held here, loading it again gives the same error, and so the same
  // expected message.
  c.equal(message,
          shown(messages::folder_unusable(
              platform::display_path(s.folder.host_root()),
              hostcfg::MarketConfig(hostcfg::HostFolder(s.folder.host_root())).load_document())),
          "the message says why the document cannot be read");
  c.contains(message, w.wording().unreadable, "in this platform's words");
  c.contains(message, "F5", "and that F5 loads it again");
  c.lacks(message, "管理员", "an administrator is no help here");
  c.equal(w.caption(), kFailureCaption, "the failure caption");
  // The key goes to a list of the window, so the message must be gone and the window active before
  // F5 is pressed.
  c.expect(w.wait_until([&] { return !w.dialog_open(); }), "the message goes");
  c.expect(w.wait_active(), "the window is active again");
  w.answer({decline()});
  w.press(Key::f5, {}, "列表框1");
  c.expect(told(w, 2), "F5 while it is still unreadable tells it again");

  // Released before coming back, because the return to the window is what triggers the new load.
  held.reset();
  w.come_back();
  c.equal(w.caption(), "Tarnwick", "coming back to the window loads it once it can be read");
  c.equal(static_cast<long long>(w.shown_rows(kInUse).size()), 2, "its markets show");
  // The file now lists one market while the window still shows two, which tells a load from no
  // load in the next two presses.
  s.folder.put_market(document("HK"));
  c.expect(w.wait_active(), "the window is active again");
  w.press(Key::f5, {true, false, false}, "列表框1");
  // Still two rows: the changed document was not read.
  c.equal(static_cast<long long>(w.shown_rows(kInUse).size()), 2, "Ctrl+F5 loads nothing");
  w.press(Key::f5, {}, "列表框1");
  c.equal(rows(w, kInUse), {item("香港", "HK")}, "F5 shows what the document holds now");
  // The file is exactly as the scenario put it, so loading did not rewrite it.
  c.equal(s.folder.market_bytes(), document("HK"), "and writes nothing");
}

// The tooltip of a row says the size of its data: while it is measured, that
// it is; then the size, in the tooltip that shows, with the pointer resting
// where it was. A size known already shows at once: the pointer coming onto a
// row has it measured before its tooltip asks. Below the rows there is none.
void tooltip_says_the_size_of_its_data(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // With the 2 bytes of the next file SH holds 3002 bytes in two files: 3002 / 1024 is about 2.93,
  // shown as 2.9 KB.
  write_bytes(s.folder.data("SH") / "day/1.dat", std::string(3000, 'x'));
  write_bytes(s.folder.data("SH") / "2.dat", "yy");
  write_bytes(s.folder.data("SZ") / "1.dat", "abc");
  if (!c.expect(w.open(), "the window opens")) return;
  // Holding back the sizes keeps the "measuring" text in place long enough to be seen; without it
  // a small folder could be measured before the first look.
  w.logic().hold_sizes(true);
  w.point_at_row(kInUse, 0);
  c.expect(w.wait_until([&] { return w.tooltip() == shown(messages::data_size_measuring()); }),
           "first, that the size is being measured");
  w.logic().hold_sizes(false);
  const std::string size = "本地数据 2.9 KB，2 个文件";
  c.expect(w.wait_until([&] { return w.tooltip() == size; }), "then the size, in the tooltip that shows");
  // The wait above only says whether the text came in time; this comparison shows, on failure,
  // which text was there instead.
  c.equal(w.tooltip(), size, "the size of DATA\\SH");
  w.point_below_rows(kInUse);
  c.expect(w.wait_until([&] { return w.tooltip().empty(); }), "below the rows no tooltip shows");
  // Moves the pointer onto the row without asking for the tooltip yet, so that the measuring can
  // be seen to start from the movement alone.
  w.move_pointer_onto_row(kInUse, 1);
  c.expect(w.wait_until([&] { return w.logic().size_known(kInUse, 1); }),
           "the pointer coming onto a row has its size measured");
  w.point_at_row(kInUse, 1);
  c.expect(w.wait_until([&] { return !w.tooltip().empty(); }), "its tooltip shows");
  // The first tooltip text seen must already be the size, so nothing waits for a particular text
  // here.
  c.equal(w.tooltip(), "本地数据 3 字节，1 个文件", "with the size known, at once");
  // HK was given no files in this scenario, so its DATA folder does not exist.
  w.point_at_row(kTrimmed, 0);
  c.expect(w.wait_until([&] { return w.tooltip() == "没有本地数据"; }), "香港 has no data folder");
  c.equal(w.tooltip(), "没有本地数据", "its tooltip");
}

void esc_closes_only_without_modifiers(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open() && w.wait_active(), "the window opens")) return;
  // The flags stand for Ctrl, Shift and Alt in that order, as the entries below show.
  const struct {
    const char* what;
    Modifiers modifiers;
  } held[] = {
      {"ctrl+esc", {true, false, false}}, {"shift+esc", {false, true, false}}, {"alt+esc", {false, false, true}}};
  for (const auto& keys : held) {
    // Tried from a list and from a check box, since either control could handle the key in its own
    // way.
    for (const char* control : {"列表框1", "选择框2"}) {
      w.focus(control);
      w.press(Key::escape, keys.modifiers);
      c.expect(w.is_open(), std::string(keys.what) + " in " + control + " does not close");
    }
  }
  w.focus("列表框1");
  w.press(Key::escape);
  c.expect(!w.is_open(), "esc in 列表框1 closes");
  // The first Esc closed the window, so it is opened again to try the same key from the check box.
  if (!c.expect(w.open() && w.wait_active(), "the window opens again")) return;
  w.focus("选择框2");
  w.press(Key::escape);
  c.expect(!w.is_open(), "esc in 选择框2 closes");
}

void tab_moves_among_the_focusable_controls(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open() && w.wait_active(), "the window opens")) return;
  c.equal(w.focused(), "列表框1", "the focus starts in 列表框1");
  // Four stops, with the last press returning to the start: the labels are passed over and the
  // order wraps round.
  for (const char* next : {"列表框2", "选择框1", "选择框2", "列表框1"}) {
    w.press(Key::tab);
    c.equal(w.focused(), next, "Tab moves the focus on");
  }
  // From 列表框1, the first stop, going back wraps to 选择框2, the last one.
  w.press(Key::tab, {false, true, false});
  c.equal(w.focused(), "选择框2", "Shift+Tab moves it back");
}

// Enter on the selected row moves it as a double-click does; the focus stays
// in the list, on the row that took its place and at once, so that Enter
// again trims the next market.
void enter_moves_with_one_key(Scene& s, Key key) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // Document and data folders are laid out afresh because this function runs twice on one
  // TerminalFolder, and the first run leaves SZ in use and the folders purged.
  s.folder.put_market(document("SH SZ HK"));
  s.folder.put_data_folder("SZ");
  s.folder.put_data_folder("HK");
  if (!c.expect(w.open() && w.wait_active(), "the window opens")) return;
  w.click_row(kInUse, 1);
  // -2 means that no paint came; -1 already means that nothing is selected.
  int selected_when_drawn = -2;
  w.on_next_paint(kInUse, [&] { selected_when_drawn = w.shown_selection(kInUse); });
  w.press(key);  // 深圳
  c.expect(idle(w), "the move ends");
  c.equal(selected_when_drawn, 1, "the row below the one moved shows selected at once");
  // Trimming row 1 of SH, SZ, HK leaves "SH HK"; HK moves up to row 1 and takes the selection.
  c.equal(s.folder.market_bytes(), document("SH HK"), "the trim is written");
  c.expect(!fs::exists(s.folder.data("SZ")), "and DATA\\SZ purged");
  c.equal(rows(w, kInUse), {item("上海", "SH"), item("香港", "HK")}, "the rows left");
  c.equal(rows(w, kTrimmed), {item("深圳", "SZ")}, "the row moved goes to 列表框2");
  c.equal(w.shown_rows(kTrimmed), {shown_item("深圳", "SZ")}, "and shows there");
  c.equal(w.focused(), "列表框1", "the focus stays in the list");
  c.equal(w.caret(kInUse), 1, "on the row that took the place of the one moved");
  c.equal(w.shown_selection(kInUse), 1, "which shows selected");
  c.equal(w.logic().lists().selected(kInUse), 1, "and is selected");
  c.equal(w.shown_selection(kTrimmed), 0, "the row moved is selected in 列表框2");

  w.press(key);  // 香港, the last row: 上海, the new last one, is next
  c.expect(idle(w), "the move ends");
  c.equal(s.folder.market_bytes(), document("SH"), "the next trim is written");
  c.expect(!fs::exists(s.folder.data("HK")), "and DATA\\HK purged");
  // With no row below the one moved, the selection goes up to the row above, here SH at row 0.
  c.equal(w.caret(kInUse), 0, "the new last row takes the focus");
  c.equal(w.shown_selection(kInUse), 0, "and shows selected");
  c.equal(w.logic().lists().selected(kInUse), 0, "and is selected");
  w.press(key);
  c.expect(idle(w), "the move ends");
  c.equal(s.folder.market_bytes(), document(""), "the last trim is written");
  c.equal(rows(w, kInUse), {}, "列表框1 is empty");
  // No row is left to take the selection, yet the focus stays in the empty list.
  c.equal(w.logic().lists().selected(kInUse), -1, "with nothing selected");
  c.equal(w.focused(), "列表框1", "the focus stays there");
  // The fourth press finds the list empty; the document must stay as the third press left it.
  w.press(key);
  c.equal(s.folder.market_bytes(), document(""), "Enter in an empty list moves nothing");
  c.equal(static_cast<long long>(rows(w, kTrimmed).size()), 3, "列表框2 holds the three");

  w.focus("列表框2");
  // Rows were added to 列表框2 in the order trimmed, SZ, HK, SH, so its first row is SZ and the
  // restore writes "SZ" alone.
  w.click_row(kTrimmed, 0);
  w.press(key);
  c.equal(s.folder.market_bytes(), document("SZ"), "Enter in 列表框2 restores");
  c.equal(w.focused(), "列表框2", "the focus stays in 列表框2");
  // HK has moved up to row 0 after SZ left.
  c.equal(w.caret(kTrimmed), 0, "on the row that took the place of the one moved");
  c.equal(w.shown_selection(kTrimmed), 0, "which shows selected");
  c.equal(w.shown_selection(kInUse), 0, "the row restored shows selected in 列表框1");
  c.equal(w.logic().lists().selected(kInUse), 0, "and is selected");
}

void enter_moves_the_selected_row(Scene& s) {
  for (const auto& [key, what] : {std::pair{Key::enter, "Enter"}, std::pair{Key::keypad_enter, "keypad Enter"}}) {
    // Failures recorded during this pass are marked with the key's name, as both passes run the
    // same checks.
    const Checks::Trace trace(s.check, what);
    enter_moves_with_one_key(s, key);
  }
}

// Enter moves a row only from a list with a row selected, pressed alone and
// once; the other keys named here do nothing anywhere.
void other_keys_do_nothing(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open() && w.wait_active(), "the window opens")) return;
  // This name hides the helper document() for the rest of the scenario; from here on it is the
  // file's content before any key was pressed.
  const std::string document = s.folder.market_bytes();
  const std::string script = s.folder.script_bytes();
  for (const char* box : {"选择框1", "选择框2"}) {
    w.focus(box);
    w.press(Key::enter);
    w.press(Key::keypad_enter);
  }
  c.equal(state_name(w.box_state(CheckBox::选择框1)), "checked", "Enter does not toggle 选择框1");
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "unchecked", "nor 选择框2");
  w.focus("列表框1");
  // The list has the focus but no selection, so Enter has no row to act on.
  w.press(Key::enter);  // no row selected yet
  // From here a row is selected, so each press in the table has something it could wrongly move.
  w.click_row(kInUse, 0);
  c.equal(w.logic().lists().selected(kInUse), 0, "a click selects the first row");
  const struct {
    Key key;
    Modifiers modifiers;
    bool repeat;
  } presses[] = {
      {Key::f1, {}, false},
      {Key::menu, {}, false},
      {Key::f10, {false, true, false}, false},
      {Key::enter, {false, true, false}, false},
      {Key::enter, {true, false, false}, false},
      {Key::enter, {false, false, true}, false},
      {Key::enter, {}, true},  // held down: the repeats after the first press
  };
  // No control is named, so the keys go where the focus is. The last entry is sent as a repeat, as
  // if Enter were being held down.
  for (const auto& p : presses) w.press(p.key, p.modifiers, {}, p.repeat);
  c.expect(w.is_open(), "the window stays open");
  c.equal(static_cast<long long>(w.shown_rows(kInUse).size()), 2, "no row moved");
  c.equal(w.logic().lists().selected(kInUse), 0, "the selection stays");
  c.equal(w.shown_selection(kInUse), 0, "and shows");
  // Comparing the whole files also catches a write that leaves the rows on screen unchanged.
  c.equal(s.folder.market_bytes(), document, "the document is unchanged");
  c.equal(s.folder.script_bytes(), script, "the script is unchanged");
}

// Enter reaches no list while a purge runs, nor while a move is carried out:
// a press queued meanwhile is dropped, not delivered to the lists afterwards.
void enter_while_busy_moves_nothing(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  s.folder.put_market(document("SH SZ HK"));
  // The tree is large so that the purge is still running when the presses below are sent; with a
  // small one they could arrive after its end.
  s.folder.put_data_tree("SH", purge_files(w));
  if (!c.expect(w.open() && w.wait_active(), "the window opens")) return;
  w.click_row(kInUse, 0);
  w.press(Key::enter);  // 上海, with its data folder
  c.expect(w.logic().busy(), "the purge runs");
  // The document must already lack SH while its data folder is still being deleted.
  c.equal(s.folder.market_bytes(), document("SZ HK"), "the trim is written before the purge");
  // The target list is named outright, so the press is sent to it although the lists take no input
  // meanwhile.
  w.press(Key::enter, {}, "列表框1");  // would trim 深圳
  w.press(Key::enter, {}, "列表框2");  // would restore 上海
  c.expect(idle(w), "the purge ends");
  c.expect(!fs::exists(s.folder.data("SH")), "DATA\\SH is purged");
  // A press kept and delivered later would have left "HK" or "SZ HK SH" instead.
  c.equal(s.folder.market_bytes(), document("SZ HK"), "Enter during the purge moved nothing");
  c.equal(w.focused(), "列表框1", "the focus is back in 列表框1");
  c.equal(w.logic().lists().selected(kInUse), 0, "on the row after the one moved");
  c.equal(w.shown_selection(kInUse), 0, "which shows selected");

  // The second half needs a move without a purge, so that the only busy time is the move itself.
  w.host().set_checked(CheckBox::选择框1, false);
  bool pressed = false;
  // The paint comes while the move is being carried out, which makes it the moment to queue a
  // second Enter.
  w.on_next_paint(kInUse, [&] {
    w.queue_press(Key::enter, "列表框1");
    pressed = true;
  });
  w.press(Key::enter, {}, "列表框1");  // 深圳
  // Makes sure the second press really was queued; without it, the unchanged document below would
  // prove nothing.
  c.expect(pressed, "Enter was pressed again while the move was drawn");
  // Gives the queued press its chance to arrive before the document is looked at.
  w.settle();
  c.equal(s.folder.market_bytes(), document("HK"), "that press moved nothing");
  c.equal(static_cast<long long>(rows(w, kInUse).size()), 1, "one row left");
  // Shows that the earlier press was dropped for its timing and that input is not blocked for
  // good.
  w.press(Key::enter, {}, "列表框1");
  c.equal(s.folder.market_bytes(), document(""), "once idle, Enter moves again");
}

void double_clicks_move_rows_and_write(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  s.folder.put_data_folder("SZ");
  if (!c.expect(w.open(), "the window opens")) return;
  w.double_click_row(kInUse, 1);  // 深圳
  c.expect(idle(w), "the move ends");
  c.equal(rows(w, kInUse), {item("上海", "SH")}, "the row leaves 列表框1");
  c.equal(rows(w, kTrimmed), {item("香港", "HK"), item("深圳", "SZ")}, "and comes last in 列表框2");
  c.equal(s.folder.market_bytes(), document("SH"), "the trim is written");
  c.expect(!fs::exists(s.folder.data("SZ")), "DATA\\SZ is purged");
  // Unlike a move with Enter, a double-click selects no next row in the list the row left.
  c.equal(w.logic().lists().selected(kInUse), -1, "nothing is selected in 列表框1");
  c.equal(w.logic().lists().selected(kTrimmed), 1, "the row moved is selected in 列表框2");
  c.equal(w.shown_selection(kTrimmed), 1, "and shows selected");
  // HK is still at row 0, because the trimmed SZ was added after it.
  w.double_click_row(kTrimmed, 0);  // 香港
  c.expect(idle(w), "the move ends");
  // A restored code is appended to the markets entry: "SH" becomes "SH HK".
  c.equal(s.folder.market_bytes(), document("SH HK"), "the restore is written");
  c.equal(rows(w, kInUse), {item("上海", "SH"), item("香港", "HK")}, "the row comes last in 列表框1");
}

void double_click_below_the_rows_moves_nothing(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open(), "the window opens")) return;
  const std::string before = s.folder.market_bytes();
  // A row is selected first, so a handler that used the selection and ignored the pointer's
  // position would move it.
  w.click_row(kInUse, 0);
  w.double_click_below_rows(kInUse);  // two rows: far below the last one
  c.equal(static_cast<long long>(rows(w, kInUse).size()), 2, "no row moved");
  c.equal(s.folder.market_bytes(), before, "nothing was written");
  // The same gesture on a row does move it, so the result above is not due to double-clicks
  // failing to arrive.
  w.double_click_row(kInUse, 0);
  c.expect(idle(w), "the move ends");
  c.equal(static_cast<long long>(rows(w, kInUse).size()), 1, "a double-click on a row moves it");
}

void check_box_clicks_write_the_script(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open(), "the window opens")) return;
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "unchecked", "the script holds the IM line");
  // Holds the state reported with the click, or nothing if no click was reported; comparing it
  // with true fails in both wrong cases.
  const std::optional<bool> reported = w.click_check_box(CheckBox::选择框2);
  c.expect(reported == true, "the click is reported with the box already checked");
  c.expect(w.host().is_checked(CheckBox::选择框2), "the box is checked");
  // Checked goes with the one-line script and unchecked with the two-line one.
  c.equal(s.folder.script_bytes(), std::string(hostcfg::kOneLineScript), "the one-line script is written");
  c.expect(w.click_check_box(CheckBox::选择框2) == false, "the next click is reported unchecked");
  c.equal(s.folder.script_bytes(), std::string(hostcfg::kTwoLineScript), "the two-line script is written");

  // 选择框1 has no handler; set_checked raises no click.
  const int clicks = w.clicks_reported(CheckBox::选择框2);
  w.click_check_box(CheckBox::选择框1);
  c.expect(!w.host().is_checked(CheckBox::选择框1), "a click toggles 选择框1");
  w.host().set_checked(CheckBox::选择框2, true);
  // Lets a click that was only queued arrive before the count is compared.
  w.settle();
  c.equal(w.clicks_reported(CheckBox::选择框2), clicks, "set_checked raises no click");
  c.equal(s.folder.script_bytes(), std::string(hostcfg::kTwoLineScript), "and writes nothing");
}

// What 选择框2 stands for is not known: it shows neither state, the reason is
// told, and the next click checks it and writes that, two-state from then on.
void unreadable_script_shows_the_box_partly_checked(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // Taken before open, because the script is read while the window loads.
  auto held = std::make_unique<Unreadable>(s.folder.script());
  w.answer({accept()});
  if (!c.expect(w.open(), "the window opens")) return;
  // The reading has failed by now, and the clicks below must be able to write the script.
  held.reset();
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "partly checked", "选择框2 shows neither state");
  // The host answers only yes or no, and the third state has to count as no.
  c.expect(!w.host().is_checked(CheckBox::选择框2), "and is not checked");
  if (!c.expect(told(w, 1), "the reason is told")) return;
  c.expect(dialog(w, 0).kind == Dialog::Kind::message, "in a message box");
  // Expected text built from the driver's own error for an unreadable file, since that differs
  // between platforms.
  c.equal(dialog(w, 0).text,
          shown(messages::script_not_read(
              messages::shown(s.folder.host_root() + std::string(hostcfg::kStartScriptPath)), w.unreadable_error())),
          "the reason");
  c.contains(dialog(w, 0).text, "无法读取启动脚本 " + named(s.folder.script()), "naming the script");
  // From partly checked the first click goes to checked, not to unchecked.
  w.click_check_box(CheckBox::选择框2);
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "checked", "the next click checks it");
  c.equal(s.folder.script_bytes(), std::string(hostcfg::kOneLineScript), "and writes that");
  w.click_check_box(CheckBox::选择框2);
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "unchecked", "two states from then on");
  c.equal(s.folder.script_bytes(), std::string(hostcfg::kTwoLineScript), "and writes that");
}

// 30 markets in use and one trimmed: restored, it goes to row 30, below what
// the list shows, and must be scrolled into view, before the document is written.
void move_is_drawn_before_the_write(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // Collects sections M0 to M29, while markets collects their codes parted by single spaces: "M0
  // M1 M2" and so on, with no space in front.
  std::string many;
  std::string markets;
  for (int i = 0; i < 30; ++i) {
    many += section("M" + std::to_string(i), "市场");
    markets += (i ? " M" : "M") + std::to_string(i);
  }
  // HK gets a section but is not in the markets entry, so it is the one row in 列表框2.
  const std::string before = market_document(markets, many + section("HK", "香港"));
  s.folder.put_market(before);
  if (!c.expect(w.open(), "the window opens")) return;
  // Starting values that fail the checks below if no paint comes, written = true included.
  struct {
    int rows = -1, selected = -1;
    bool in_view = false, written = true;
  } seen;
  // Everything is read during the first paint after the double-click; afterwards the order of
  // drawing and writing could no longer be told.
  w.on_next_paint(kInUse, [&] {
    seen.rows = static_cast<int>(w.shown_rows(kInUse).size());
    seen.selected = w.shown_selection(kInUse);
    // Rows count from 0, so row 30 is the 31st, the one just restored.
    seen.in_view = w.row_in_view(kInUse, 30);
    seen.written = s.folder.market_bytes() != before;
  });
  w.double_click_row(kTrimmed, 0);
  c.expect(idle(w), "the move ends");
  c.equal(seen.rows, 31, "drawn with the row restored");
  c.equal(seen.selected, 30, "selected");
  c.expect(seen.in_view, "and scrolled into view");
  c.expect(!seen.written, "before the document is written");
  // Confirms that the write did follow, so the unchanged file seen in the paint was a matter of
  // order.
  c.expect(s.folder.market_bytes() != before, "which it is then");
}

// Whether `caption` tells a purge of `folder` under way.
bool tells_progress(const std::string& caption, const std::string& folder) {
  // Accepts a caption only if it is this head, a count and this tail. For a count of 1,234 the
  // part between is "1,234", and digits and commas are the only characters let through.
  const std::string head = "Tarnwick - 正在清理 " + folder + "：已删除 ";
  const std::string tail = " 项";
  // The length test demands at least one character between head and tail, and keeps the
  // subtraction below from wrapping round.
  if (caption.size() <= head.size() + tail.size() || !caption.starts_with(head) || !caption.ends_with(tail))
    return false;
  const std::string count = caption.substr(head.size(), caption.size() - head.size() - tail.size());
  return count.find_first_not_of("0123456789,") == std::string::npos;
}

// What the captions said of a purge of `folder`: each step, then what it freed.
void purge_captions(Checks& c, std::vector<std::string> captions, const std::string& folder) {
  // At least a first and a last caption are needed, since front and back are read next.
  if (!c.expect(captions.size() >= 2, "the purge is told in the caption as it goes")) return;
  c.equal(captions.front(), "Tarnwick - 正在清理 " + folder + "：已删除 0 项", "from its start");
  // Leaves out the first and last captions, which have texts of their own; with just two captions
  // nothing is checked here.
  for (std::size_t i = 1; i + 1 < captions.size(); ++i)
    c.expect(tells_progress(captions[i], folder), "each step of the way: " + captions[i]);
  // 0 bytes freed, because put_data_tree writes empty files.
  c.equal(captions.back(), "Tarnwick - 已清理 " + folder + "，释放 0 字节", "and what it deleted and freed");
}

void purge_runs_while_the_window_keeps_working(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  const int files = purge_files(w);
  s.folder.put_data_tree("SH", files);
  if (!c.expect(w.open(), "the window opens")) return;
  // Captions so far, so that those from opening the window can be left out of the purge's later.
  const std::size_t captions_before = w.captions().size();
  // Started before the double-click, so that the measured gaps include the time the move itself
  // takes.
  w.start_ticker();
  const auto clicked = std::chrono::steady_clock::now();
  w.double_click_row(kInUse, 0);  // 上海
  // Time until the double-click call returned, with the lists redrawn and the purge still to
  // finish.
  const auto shown_after = std::chrono::steady_clock::now() - clicked;
  c.expect(w.logic().busy(), "the purge runs");
  c.expect(!w.enabled("列表框1") && !w.enabled("选择框2"), "the lists and boxes take no input meanwhile");
  c.equal(s.folder.market_bytes(), document("SZ"), "the trim is written before the purge");
  // Input sent to the controls while the purge runs goes nowhere.
  w.double_click_row(kInUse, 0);  // would trim 深圳
  w.click_check_box(CheckBox::选择框2);
  c.expect(idle(w), "the purge ends");
  const Ticks ticks = w.ticks();
  // The timings are only noted, not checked, as they depend on the machine; the check that follows
  // asks only for at least one tick.
  c.note("purge of " + std::to_string(files) + " files: double-click to drawn lists " +
         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(shown_after).count()) +
         " ms, longest UI block " + std::to_string(ticks.longest_gap_ms) + " ms, " + std::to_string(ticks.while_busy) +
         " ticks");
  c.expect(ticks.while_busy > 0, "the event loop ran while the purge did");
  c.expect(!fs::exists(s.folder.data("SH")), "DATA\\SH is purged");
  c.equal(s.folder.market_bytes(), document("SZ"), "the double-click during the purge moved nothing");
  // A second trim would have emptied this list, since 深圳 had moved up to row 0, where the second
  // double-click went.
  c.equal(rows(w, kInUse), {item("深圳", "SZ")}, "one row left");
  c.equal(state_name(w.box_state(CheckBox::选择框2)), "unchecked", "the click during the purge toggled nothing");
  c.equal(s.folder.script_bytes(), std::string(hostcfg::kTwoLineScript), "and wrote nothing");
  c.expect(w.enabled("列表框1"), "the lists take input again");
  // What the purge deleted stays in the caption until the next action.
  const auto captions = w.captions();
  // Passes on only the captions added since the double-click.
  purge_captions(c, {captions.begin() + static_cast<std::ptrdiff_t>(captions_before), captions.end()},
                 w.shown_path(fs::path("DATA") / "SH"));
  // 选择框1 stands in for any next action: clicking it writes no file, yet clears the message.
  w.click_check_box(CheckBox::选择框1);
  c.equal(w.caption(), "Tarnwick", "the next action takes it away");
}

void close_waits_for_the_purge(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  s.folder.put_data_tree("SH", purge_files(w));
  if (!c.expect(w.open(), "the window opens")) return;
  w.double_click_row(kInUse, 0);
  c.expect(w.logic().busy(), "the purge runs");
  // Asked for during the purge, the closing is put off: the window must stay open and later go by
  // itself.
  w.close();
  c.expect(w.is_open(), "the window stays while the purge runs");
  c.contains(w.caption(), "完成后关闭窗口", "and says it closes once done");
  // Nothing more is sent to the window here; the earlier close request has to be enough.
  c.expect(w.wait_until([&] { return !w.is_open(); }, 120), "it closes once the purge is done");
  // The folder is gone by the time the window is, so closing did not cut the purge short.
  c.expect(!fs::exists(s.folder.data("SH")), "DATA\\SH is purged");
}

void failed_write_is_told_and_undone(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open(), "the window opens")) return;
  // Set only after the window has loaded, so that reading works and the write is what fails. It
  // lasts to the end of the scenario, so the checks below see the file while it is still locked.
  const Unwritable lock(s.folder.market());
  w.answer({accept()});
  w.double_click_row(kInUse, 1);  // 深圳
  if (!c.expect(told(w, 1), "the failure is told")) return;
  const Dialog box = dialog(w, 0);
  c.expect(box.kind == Dialog::Kind::message, "in a message box");
  // The exact text comes from the platform's error for a locked file; the checks after it look for
  // the parts a user needs.
  c.equal(box.text,
          shown(messages::document_not_written(
              messages::shown(s.folder.host_root() + std::string(hostcfg::kMarketDocumentPath)), unwritable_error())),
          "what failed and what to do");
  c.contains(box.text, "市场配置文件 " + named(s.folder.market()) + " 没有写入", "naming the document");
  c.contains(box.text, w.wording().unwritable, "in this platform's words");
  c.lacks(box.text, "管理员", "an administrator is no help here");
  // SZ must be back at row 1, not added at the end, and the displayed list must agree with the
  // stored one.
  c.equal(rows(w, kInUse), {item("上海", "SH"), item("深圳", "SZ")}, "the move is undone");
  c.equal(w.shown_rows(kInUse), {shown_item("上海", "SH"), shown_item("深圳", "SZ")}, "and shows so");
  c.equal(w.shown_selection(kInUse), 1, "selected");
  c.equal(w.logic().lists().selected(kInUse), 1, "as the lists say");
  c.equal(s.folder.market_bytes(), document("SH SZ"), "the document is as it was");
  // The list must be usable again after the failure, not left disabled from the move.
  c.expect(w.enabled("列表框1"), "the list takes input");
}

// Each way a file may refuse a write is told in a message that names the
// file, as the platform writes paths: the document on a read-only medium (on
// Windows, with its read-only attribute), one this user may not write or
// another program holds, and the start script.
void messages_name_their_file(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open(), "the window opens")) return;
  // The sentence each failed trim has to contain, whatever the reason for the refusal.
  const std::string not_written = "市场配置文件 " + named(s.folder.market()) + " 没有写入，刚才的移动已撤销。";
  // Dialogs add up over the whole scenario, so the number to wait for goes up by one with each
  // failure.
  std::size_t told_so_far = 0;
  // Tries to trim 深圳, waits for the message and returns its text for further checks. It can always
  // use row 1, because each failed move is undone. If no message comes, an empty text is returned
  // and a caller looking for words in it fails too.
  auto trim_told = [&](const std::string& what) {
    w.answer({accept()});
    w.double_click_row(kInUse, 1);  // 深圳
    if (!c.expect(told(w, ++told_so_far), what + ": the failure is told")) return std::string();
    c.expect(idle(w), what + ": the move ends");
    std::string text = dialog(w, told_so_far - 1).text;
    c.contains(text, not_written, what + ": naming the document");
    // The missing first letter lets one search find both "Permission" and "permission", as an
    // English system message might put it.
    c.lacks(text, "ermission", what + ": in words of the window's own");
    return text;
  };
  {
    // Each obstacle lives in a block of its own, so it is undone before the next one is set up on
    // the same file.
    const ReadOnlyMedium medium(s.folder.market());
    // Where the system refuses a read-only medium this case is noted as not run and does not fail
    // the scenario.
    if (medium.made())
      c.contains(trim_told("read-only"), "只读", "read-only: says so");
    else
      c.note("no read-only medium: " + medium.why_not());
  }
  {
    const Unwritable lock(s.folder.market());
    c.contains(trim_told("may not be written"), w.wording().unwritable, "may not be written: in this platform's words");
  }
  {
    const Unreadable held(s.folder.market());
    // Only the checks inside trim_told apply here; the returned text is not needed.
    trim_told("held or no permission");
  }
  c.equal(s.folder.market_bytes(), document("SH SZ"), "the document is as it was");
  c.equal(rows(w, kInUse), {item("上海", "SH"), item("深圳", "SZ")}, "each move undone");
  // From here the script is locked instead, and a click on 选择框2 is what tries to write.
  const Unwritable lock(s.folder.script());
  w.answer({accept()});
  w.click_check_box(CheckBox::选择框2);
  if (!c.expect(told(w, ++told_so_far), "the script's failure is told")) return;
  const std::string text = dialog(w, told_so_far - 1).text;
  c.contains(text, "“禁止即时通讯”的设置没有写入启动脚本 " + named(s.folder.script()) + "，", "naming the script");
  c.contains(text, w.wording().unwritable, "in this platform's words");
  c.equal(s.folder.script_bytes(), std::string(hostcfg::kTwoLineScript), "the script is as it was");
}

void caption_says_when_the_terminal_runs(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  auto terminal = w.start_stand_in(s.folder.root());
  if (!c.expect(terminal && terminal->running(), "the stand-in for the terminal runs")) return;
  // For the message that the terminal runs, which is expected once after opening.
  w.answer({accept()});
  if (!c.expect(w.open(), "the window opens")) return;
  // Looked for once the window has been painted.
  c.expect(w.wait_until([&] { return w.caption() == "Tarnwick - 终端正在运行"; }), "the caption says it runs");
  if (!c.expect(told(w, 1), "it is told")) return;
  const std::string found = "检测到行情终端正在运行（" + terminal->name() + "）";
  // Only the beginning is compared, up to the program's name in full-width brackets; the rest of
  // the message is left open.
  c.equal(dialog(w, 0).text.substr(0, found.size()), found, "naming the program");
  // The terminal closed while the user stays at the window: the caption
  // clears by itself, from a look made again every few seconds.
  terminal->stop();
  // The window is left alone here, so the caption can change only if the window looks again by
  // itself.
  c.expect(w.wait_until([&] { return w.caption() == "Tarnwick"; }), "the caption clears once the terminal is gone");
  c.equal(static_cast<long long>(w.dialogs().size()), 1, "and nothing more is told");
  // Started again and closed: coming back to the window looks at once.
  terminal = w.start_stand_in(s.folder.root());
  if (!c.expect(terminal && terminal->running(), "the stand-in runs again")) return;
  // The caption is read right after this call, with no waiting, unlike the check after the first
  // stop.
  w.come_back();
  c.equal(w.caption(), "Tarnwick - 终端正在运行", "coming back to the window looks again");
  terminal->stop();
  w.come_back();  // after closing the terminal
  c.equal(w.caption(), "Tarnwick", "coming back to the window brings the caption up to date");
}

void rows_show_their_decoding(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open(), "the window opens")) return;
  app::MarketLists& lists = w.logic().lists();
  // Three rows as bytes: ordinary Chinese text, text with invalid bytes, and the single byte 0x80.
  const std::string bytes[] = {cp936("正在使用市场"), "\xFF\xFF bad \xB0", "\x80"};
  lists.clear(kTrimmed);
  // Added straight to the lists, past the document, so that the bytes reach them unchanged.
  for (const auto& row : bytes) lists.add(kTrimmed, row);
  // In the second row the pair FF FF gives one replacement character, and the lone lead byte B0 at
  // the end gives another.
  c.equal(w.shown_rows(kTrimmed),
          {"正在使用市场",
           "\uFFFD bad \uFFFD",  // one character each, shown replaced
           "€"},                 // the euro sign in code page 936
          "each row shows its decoding");
  // Only the display replaces characters; the stored row still has the original bytes.
  c.equal(lists.row(kTrimmed, 1), bytes[1], "and keeps its bytes");
}

void controls_keep_their_contract(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  if (!c.expect(w.open(), "the window opens")) return;
  // Wraps the window's lists and host together with three ways to act on it or look at it. The
  // functions refer to w, which outlives subject.
  ContractSubject subject{w.logic().lists(), w.host(), [&](ListBox list, int row) { w.click_row(list, row); },
                          [&](ListBox list) { return w.shown_rows(list); },
                          [&](ListBox list) { return w.shown_selection(list); }};
  // The result is a list of broken rules, so comparing it with an empty list makes a failure name
  // each of them.
  c.equal(controls_contract_failures(subject), {}, "the rules the controls keep that are broken");
}

// A display name may end in a space: the row still gives back its market's
// code, and each move shows in the document.
void name_ending_in_a_space_moves_both_ways(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  const std::string markets = section("SH", "上证 ") + section("SZ", "深圳");
  s.folder.put_market(market_document("SH SZ", markets));
  if (!c.expect(w.open(), "the window opens")) return;
  w.host().set_checked(CheckBox::选择框1, false);
  // The row is "上证", its own space, 100 spaces of gap, then SH: 101 spaces in all, one of which
  // belongs to the name.
  c.equal(rows(w, kInUse), {item("上证 ", "SH"), item("深圳", "SZ")}, "the name keeps its space");
  w.double_click_row(kInUse, 0);
  c.expect(idle(w), "the trim ends");
  // SH has to be read correctly from the end of the row for this to hold; the sections stay as
  // they were.
  c.equal(s.folder.market_bytes(), market_document("SZ", markets), "the trim takes SH out of the markets entry");
  c.equal(rows(w, kTrimmed), {item("上证 ", "SH")}, "the row goes to 列表框2");
  w.double_click_row(kTrimmed, 0);
  c.expect(idle(w), "the restore ends");
  // The order is now SZ, SH, because a restored code goes to the end.
  c.equal(s.folder.market_bytes(), market_document("SZ SH", markets), "the restore puts SH back");
  c.equal(rows(w, kInUse), {item("深圳", "SZ"), item("上证 ", "SH")}, "the row comes back to 列表框1");
  c.equal(static_cast<long long>(w.dialogs().size()), 0, "nothing is told");
}

// A code the markets entry cannot hold: "<" would end the entry early. The
// restore is refused and told, naming the code; nothing moves or is written.
void code_with_a_less_than_sign_is_refused(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // The section can hold such a name, so the market is listed; putting its code into the markets
  // entry is what must be refused.
  s.folder.put_market(market_document("SH", section("SH", "上海") + section("A<B", "甲乙")));
  if (!c.expect(w.open(), "the window opens")) return;
  // If the row is not there, the double-click below would test nothing, so the scenario ends.
  if (!c.equal(rows(w, kTrimmed), {item("甲乙", "A<B")}, "the market is listed as trimmed")) return;
  const std::string before = s.folder.market_bytes();
  w.answer({accept()});
  w.double_click_row(kTrimmed, 0);
  c.expect(idle(w), "the double-click is done with");
  // Neither list may change, even though the user asked for a move that is valid for other rows.
  c.equal(rows(w, kTrimmed), {item("甲乙", "A<B")}, "the row stays where it was");
  c.equal(rows(w, kInUse), {item("上海", "SH")}, "and 列表框1 as it was");
  c.equal(s.folder.market_bytes(), before, "the document is unchanged byte for byte");
  if (!c.expect(told(w, 1), "the refusal is told")) return;
  c.contains(dialog(w, 0).text, "A<B", "the message names the code");
}

// Markets whose names hold "-" are listed nowhere at a start. The trimmed
// list's menu (a right click, the menu key, Shift+F10) lists them last there
// on request, marked, the item checked meanwhile, and lists them nowhere
// again; one of them restored goes to 列表框1 as any market does. Trimmed
// again, one of them has the caption say, once a window, that it is hidden
// from the next start on and how to list it.
void hidden_markets_are_listed_on_request(Scene& s) {
  WindowDriver& w = s.window;
  Checks& c = s.check;
  // The two added names contain "-", which is what makes them hidden; their codes FE and FX do
  // not.
  const std::string markets = sections() + section("FE", "外汇-测试") + section("FX", "期货-A");
  s.folder.put_market(market_document("SH SZ", markets));
  if (!c.expect(w.open() && w.wait_active(), "the window opens")) return;
  const std::string before = s.folder.market_bytes();
  // The order expected once they are shown: the ordinary trimmed market first, then the hidden
  // ones in document order.
  const std::vector<std::string> all = {item("香港", "HK"), item("外汇-测试", "FE"), item("期货-A", "FX")};
  c.equal(rows(w, kTrimmed), {item("香港", "HK")}, "a start lists the hidden markets nowhere");
  // Checks the n-th menu opened so far. The check mark is the one the menu had on opening, so it
  // tells the state before the choice was carried out.
  const auto menu_seen = [&](std::size_t n, bool checked, const std::string& how) {
    if (!c.equal(static_cast<long long>(w.menus().size()), static_cast<long long>(n), how + " opens the menu")) return;
    c.equal(w.menus().back().items, {"显示隐藏的市场"}, "its item");
    c.expect(w.menus().back().checked == std::vector<bool>{checked}, checked ? "checked" : "not checked");
  };
  // Queued first, because the menu takes its choice as it opens.
  w.choose({"显示隐藏的市场"});
  w.right_click_row(kTrimmed, 0);
  menu_seen(1, false, "a right click");
  c.equal(rows(w, kTrimmed), all, "listed last in 列表框2");
  // Only the displayed text carries the mark （隐藏）; the stored rows compared just before are
  // without it.
  c.equal(
      w.shown_rows(kTrimmed),
      {shown_item("香港", "HK"), "（隐藏）" + shown_item("外汇-测试", "FE"), "（隐藏）" + shown_item("期货-A", "FX")},
      "and marked");
  w.focus("列表框2");
  w.choose({"显示隐藏的市场"});
  w.press(Key::menu);
  menu_seen(2, true, "the menu key");
  c.equal(rows(w, kTrimmed), {item("香港", "HK")}, "listed nowhere again");
  w.choose({"显示隐藏的市场"});
  w.press(Key::f10, {false, true, false});
  menu_seen(3, false, "Shift+F10");
  c.equal(rows(w, kTrimmed), all, "listed again");
  // Showing hidden markets is a matter of display, so the document must be the same as at the
  // start.
  c.equal(s.folder.market_bytes(), before, "showing them writes nothing");
  w.press(Key::f5);
  c.equal(rows(w, kTrimmed), all, "F5 keeps them listed");
  const std::vector<std::string> after_f5 = w.shown_rows(kTrimmed);
  // Takes the last row with a guard for an empty list, so a failed reload is reported and nothing
  // past the end is read.
  c.equal(after_f5.empty() ? std::string() : after_f5.back(), "（隐藏）" + shown_item("期货-A", "FX"), "and marked");

  w.host().set_checked(CheckBox::选择框1, false);
  // Row 1 is the first hidden market, after 香港 at row 0.
  w.click_row(kTrimmed, 1);  // 外汇-测试
  w.press(Key::enter);
  c.expect(idle(w), "the restore ends");
  // FE is appended after SH and SZ, which puts it at row 2 of 列表框1.
  c.equal(s.folder.market_bytes(), market_document("SH SZ FE", markets), "restored");
  const std::vector<std::string> in_use = w.shown_rows(kInUse);
  c.equal(in_use.empty() ? std::string() : in_use.back(), shown_item("外汇-测试", "FE"), "to 列表框1, unmarked there");
  w.double_click_row(kInUse, 2);
  c.expect(idle(w), "the trim ends");
  c.equal(s.folder.market_bytes(), before, "trimmed again");
  c.equal(w.caption(), "Tarnwick - 外汇-测试 下次启动时将隐藏（右键单击右侧列表可显示）",
          "the caption says it is hidden from the next start on, and how to list it");
  // Used as the next action because its click touches neither the lists nor the files.
  w.click_check_box(CheckBox::选择框1);
  c.equal(w.caption(), "Tarnwick", "until the next action");
  // FE came back to the end of 列表框2 when trimmed, so the order is now HK, FX, FE and row 1 is FX.
  w.double_click_row(kTrimmed, 1);  // 期货-A
  c.expect(idle(w), "the restore ends");
  w.double_click_row(kInUse, 2);
  c.expect(idle(w), "the trim ends");
  // A second hidden market has been trimmed, but the plain caption stays: the hint was already
  // given in this window.
  c.equal(w.caption(), "Tarnwick", "said once a window");

  // An empty choice closes the menu without picking its item.
  w.choose({""});
  w.right_click_row(kTrimmed, 0);
  c.equal(static_cast<long long>(w.menus().size()), 4, "the menu opens");
  // HK, FX and FE are all still listed.
  c.equal(static_cast<long long>(rows(w, kTrimmed).size()), 3, "closed with Esc, it changes nothing");
  w.choose({"显示隐藏的市场"});
  w.right_click_row(kTrimmed, 0);
  // FE and FX are both hidden again, although they have been restored and trimmed since they were
  // first shown.
  c.equal(rows(w, kTrimmed), {item("香港", "HK")}, "those trimmed meanwhile go with the others");
  c.equal(static_cast<long long>(w.dialogs().size()), 0, "nothing is told in a box");
}

// Pairs the name a scenario is known by with its function. A scenario has to be entered here to be
// part of what window_scenarios returns.
constexpr Scenario kScenarios[] = {
    {"LaidOutWithBothBoxesChecked", laid_out_with_both_boxes_checked},
    {"FilledBeforeShowingAndCentred", filled_before_showing_and_centred},
    {"FailureCaptionWithEmptyLists", failure_caption_with_empty_lists},
    {"AWrongFolderOffersThePickerAndLoadsTheFolderPicked", wrong_folder_offers_the_picker},
    {"AnUnreadableDocumentIsToldAndLoadedAgain", unreadable_document_is_told_and_loaded_again},
    {"TheTooltipOfARowSaysTheSizeOfItsData", tooltip_says_the_size_of_its_data},
    {"EscClosesOnlyWithoutModifiers", esc_closes_only_without_modifiers},
    {"TabMovesAmongTheFocusableControls", tab_moves_among_the_focusable_controls},
    {"EnterMovesTheSelectedRowAndKeepsTheFocusInItsPlace", enter_moves_the_selected_row},
    {"OtherKeysAndEnterElsewhereDoNothing", other_keys_do_nothing},
    {"EnterWhileBusyMovesNothing", enter_while_busy_moves_nothing},
    {"DoubleClicksMoveRowsAndWriteTheDocument", double_clicks_move_rows_and_write},
    {"DoubleClickBelowTheRowsMovesNothing", double_click_below_the_rows_moves_nothing},
    {"CheckBoxClicksWriteTheScriptForTheNewState", check_box_clicks_write_the_script},
    {"AnUnreadableScriptShowsTheBoxPartlyChecked", unreadable_script_shows_the_box_partly_checked},
    {"AMoveIsDrawnBeforeTheWriteAndScrolledIntoView", move_is_drawn_before_the_write},
    {"APurgeRunsWhileTheWindowKeepsWorking", purge_runs_while_the_window_keeps_working},
    {"CloseWaitsForThePurge", close_waits_for_the_purge},
    {"AFailedWriteIsToldInABoxAndUndone", failed_write_is_told_and_undone},
    {"MessagesAboutAFileNameIt", messages_name_their_file},
    {"TheCaptionSaysWhenTheTerminalRuns", caption_says_when_the_terminal_runs},
    {"RowsShowTheirDecoding", rows_show_their_decoding},
    {"ControlsKeepTheirContract", controls_keep_their_contract},
    {"ANameEndingInASpaceIsTrimmedAndRestored", name_ending_in_a_space_moves_both_ways},
    {"ACodeHoldingALessThanSignIsRefused", code_with_a_less_than_sign_is_refused},
    {"HiddenMarketsAreListedOnRequestAndRestored", hidden_markets_are_listed_on_request},
};

}  // namespace

// The table lasts as long as the program, so the span may be kept.
std::span<const Scenario> window_scenarios() { return kScenarios; }

}  // namespace testing_support::window
