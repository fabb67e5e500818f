// The host terminal's market document (Market.xml): which markets it loads and
// which it leaves out. The document is handled as bytes found by fixed
// markers; every byte outside the content of the markets entry is written back
// exactly as read, zero bytes and all that follows them included.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "hostcfg/host_folder.h"
#include "hostcfg/markets_list.h"
#include "hostcfg/outcome.h"
#include "platform/files.h"
#include "textops/text.h"

namespace hostcfg {

inline constexpr std::string_view kSectionMarker = "<section name=";
inline constexpr std::string_view kMarketsEntry = "<entry name=\"markets\" type=\"STRING\">";
inline constexpr std::string_view kEntryEnd = "</entry>";
// The end of the opening tag of a section's display-name entry: the name's
// content starts right after it.
inline constexpr std::string_view kNameContentStart = "\"STRING\">";
inline constexpr std::int32_t kItemGap = 100;  // spaces between display name and code

// A market's row by where its display name and code stand in the document's
// bytes: a large document's rows cost 16 bytes each, and no copy.
struct RowRef {
  std::uint32_t name, name_size;
  std::uint32_t code, code_size;
};

// The two lists' rows as the document gives them, each in document order,
// and the rows of the markets that are listed nowhere (`hidden`), which the
// window lists only on request.
struct MarketRows {
  std::shared_ptr<const textops::Bytes> document;  // what the rows point into
  std::vector<RowRef> in_use;
  std::vector<RowRef> trimmed;
  std::vector<RowRef> hidden;

  // The text of a row: display name + 100 spaces + code.
  [[nodiscard]] textops::Text text(const RowRef& row) const;
#ifdef TARNWICK_TEST_SEAMS
  [[nodiscard]] std::vector<textops::Text> texts(const std::vector<RowRef>& rows) const;
#endif
};

// One market section of the document, as views into the bytes as read.
struct Market {
  std::string_view code;
  std::string_view name;
  bool in_use;  // its code stands in the markets list as a whole code
  bool hidden;  // not in use and its name holds "-": the window lists it nowhere
};

// The rows of a usable document, or why it cannot be used (the window then
// bears the failure caption): no_document, folder_not_cp936, document_empty,
// document_unreadable, document_in_use (held by another program, or kept
// changing while it was read), document_incomplete (at most one section
// marker), interrupted_write (a killed rewrite's old bytes could not be put
// back), document_too_large or no_memory.
using LoadOutcome = std::variant<MarketRows, Outcome>;

// What became of a new markets list or document.
struct StoreOutcome {
  bool written = false;  // the document on disk holds it
  // Why nothing was written: done when it was (or when there was nothing to
  // write, and the file still holds the document as held); no_markets_entry,
  // changed_meanwhile (with `reloaded`, the document as it is now),
  // document_in_use, busy, interrupted, not_written or no_memory.
  Outcome failure;
  std::optional<LoadOutcome> reloaded;
  [[nodiscard]] bool ok() const { return failure.ok(); }
};

// Whether a market not in use whose display name is `name` is hidden: the
// name holds "-" (found as a character, never as the second byte of one).
[[nodiscard]] bool hidden_name(std::string_view name);

// display name + 100 spaces + code: the text of one list row.
[[nodiscard]] textops::Text market_item(std::string_view display_name, std::string_view code);

// Offsets [first, second) of the content of the document's first markets
// entry, when that entry is complete: the first "<" at a character start after
// its opening tag begins "</entry>" (both found ignoring ASCII letter case).
// nullopt for a document with no markets entry or an unterminated one.
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> markets_entry_content(std::string_view text);

#ifdef TARNWICK_TEST_SEAMS
// `document` with the content of its complete markets entry replaced by
// `new_list`; unchanged when it has none: what a move makes of a document,
// for the tests to compare with.
[[nodiscard]] textops::Text with_markets_entry(std::string_view document, std::string_view new_list);
#endif

class MarketConfig {
 public:
  explicit MarketConfig(HostFolder folder) : folder_(std::move(folder)) {}

  // Reads the document and sorts its markets into the two lists. A copy of old
  // bytes that a killed rewrite left behind is put back first. When the
  // document is unusable nothing of an earlier load stays: no markets, the
  // empty markets list, nothing to store into (only the bytes of a document
  // with too few sections are kept, as read).
  LoadOutcome load_markets();
  // load_markets without the rows, for a caller that shows no lists: why the
  // document is unusable, or done.
  Outcome load_document();
  // load_markets on bytes held in memory instead of the file (the original
  // copy of the document, to tell what it holds): nothing can be stored into
  // a document loaded so.
  LoadOutcome load_bytes(textops::Bytes bytes);

  // How long a read or a write waits for another copy of this program that
  // holds the document's writers' lock (the file layer's default otherwise).
  void set_lock_wait(platform::LockWait wait) { wait_ = wait; }
  [[nodiscard]] platform::LockWait lock_wait() const { return wait_; }

  // Whether the last load gave a usable document.
  [[nodiscard]] bool usable() const { return usable_; }
  // Whether that document has a complete markets entry, which a move can edit.
  [[nodiscard]] bool has_markets_entry() const { return entry_.has_value(); }

  // Calls `visit` with every market section of the document as last loaded,
  // in document order (the first section, the terminal's own, is never a
  // market), with its membership in the markets list as it is now; nothing
  // when the document is unusable. The views last until the next load.
  void for_each_market(const std::function<void(const Market&)>& visit) const;
  // The code and display name of each market section in turn, as
  // for_each_market gives them, until `visit` returns false; without their
  // membership: no table of the list's codes is made, which for a list of a
  // million codes is sixteen megabytes.
  void for_each_section(const std::function<bool(std::string_view code, std::string_view name)>& visit) const;
  // The same with the membership `list` would give them (what a planned
  // change would make of them).
  void for_each_market(const MarketsList& list, const std::function<void(const Market&)>& visit) const;

  // Puts `new_list` into the markets entry and writes the document, unless
  // another program changed the file since this one last read or wrote it
  // (compared byte for byte): then nothing is written and the document is read
  // again. On success market_document and markets_list hold the new state; on
  // any other outcome they stay as they were (or, after `changed`, as read).
  StoreOutcome store_markets_list(const MarketsList& new_list);

  // For a change that writes nothing (a purge after moves that left the list
  // as it was): whether the file still holds the document as last read or
  // written, compared byte for byte. `unchanged` when it does; else `changed`
  // with the document read again, or `write_failed` with why the file could
  // not be read.
  StoreOutcome confirm_unchanged();

  // Replaces the whole document with `bytes` (the original copy put back),
  // unless another program changed the file since it was last read or
  // written, as store_markets_list does: the document as it was loaded, be it
  // usable, empty or cut short, or none at all, which is then made (and a
  // file another program made meanwhile is left as it is). After `written`
  // the document is loaded again from the file.
  StoreOutcome store_document(std::string_view bytes);

#ifdef TARNWICK_TEST_SEAMS
  // The document as text: its bytes up to the first zero byte.
  [[nodiscard]] textops::Text market_document() const;
#endif
  // Every byte of the document as last read or written.
  [[nodiscard]] textops::Text document_bytes() const;
  // The same bytes as the one buffer they were read into, while no change has
  // been written since (nothing to copy then); nullopt after one.
  [[nodiscard]] std::optional<std::string_view> document_as_read() const;
  [[nodiscard]] const MarketsList& markets_list() const { return markets_list_; }
  // The bytes as last read, which the views of for_each_market point into;
  // null when nothing was.
  [[nodiscard]] std::shared_ptr<const textops::Bytes> bytes() const { return bytes_; }
  [[nodiscard]] const HostFolder& folder() const { return folder_; }

 private:
  // The document as it stands now: the bytes as read, with the content of the
  // markets entry as last written in its place. Kept apart, nothing is ever
  // copied or shifted for a move, however large the document.
  [[nodiscard]] std::vector<std::string_view> pieces() const;
  // Whether the entry still counts as complete with the content it holds now.
  [[nodiscard]] bool entry_complete() const;
  // What a failed write of the document comes to (nullopt when it did not
  // fail): a file another program changed or took away, loaded again as it is
  // now; memory run out; or a write that failed.
  [[nodiscard]] std::optional<StoreOutcome> failed_store(const platform::WriteResult& result);
  // Why the document could not be read, from the guarded read's failure.
  [[nodiscard]] Outcome unreadable(platform::Step failed, std::error_code error) const;

  // Where the content of the complete markets entry stands in the bytes as
  // read; markets_list_ is what it holds now.
  struct Entry {
    std::size_t begin, end;
  };

  // Forgets everything an earlier load gave; allocates nothing, so that it
  // can follow memory running out.
  void clear();
  [[nodiscard]] std::string_view all() const { return bytes_ ? std::string_view(*bytes_) : std::string_view(); }
  LoadOutcome read_and_sort(bool rows);
  LoadOutcome sort(textops::Bytes bytes, platform::FileStamp stamp, bool rows);
  LoadOutcome load(bool rows, std::optional<textops::Bytes> held = std::nullopt);
  bool from_file_ = true;  // false after load_bytes: nothing is stored then
  platform::LockWait wait_;

  HostFolder folder_;
  bool usable_ = false;
  bool absent_ = false;                          // the last load found no document at all
  std::shared_ptr<const textops::Bytes> bytes_;  // null: nothing read
  std::size_t text_size_ = 0;                    // the first zero byte of the bytes as read
  std::optional<Entry> entry_;
  MarketsList markets_list_;
  platform::FileStamp stamp_;
};

}  // namespace hostcfg
