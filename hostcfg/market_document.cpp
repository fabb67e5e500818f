#include "hostcfg/market_document.h"

#include <algorithm>
#include <type_traits>

#include "textops/text_scan.h"

namespace hostcfg {
namespace {

using textops::Text;

constexpr std::size_t npos = std::string_view::npos;

// The markers as the scans look for them, made ready once.
struct Markers {
  textops::Needle entry{kMarketsEntry, true};
  textops::Needle entry_end{kEntryEnd, true};
  textops::Needle name_start{kNameContentStart, true};
  textops::Needle quote{"\"", true};
  textops::Needle less{"<", false};
};
const Markers& markers() {
  static const Markers kMarkers;
  return kMarkers;
}

// The document's text splits at its section markers: the first piece is its
// head and the second its first section, which is never a market of its own;
// every further piece is a market, given with its membership in `in_use`
// (false for all without one), until a `visit` that returns a bool returns
// false. Gives how many pieces there were.
template <typename Visit>
std::size_t visit_markets(const WholeCodes* in_use, std::string_view text, Visit visit) {
  const Markers& m = markers();
  std::size_t pieces = 0;
  textops::for_each_split_view(text, kSectionMarker, [&](std::string_view piece) {
    if (pieces++ < 2) return true;
    const std::string_view code = textops::between_view(piece, m.quote, m.quote);
    const std::string_view name = textops::between_view(piece, m.name_start, m.entry_end);
    if constexpr (std::is_same_v<decltype(visit(code, name, false)), bool>) {
      return visit(code, name, in_use && in_use->contains(code));
    } else {
      visit(code, name, in_use && in_use->contains(code));
      return true;
    }
  });
  return pieces;
}

// Whether `bytes` are the pieces one after the other.
bool holds(std::string_view bytes, const std::vector<std::string_view>& pieces) {
  for (const std::string_view piece : pieces) {
    if (!bytes.starts_with(piece)) return false;
    bytes.remove_prefix(piece.size());
  }
  return bytes.empty();
}

}  // namespace

bool hidden_name(std::string_view name) { return textops::text_find(name, "-") > 0; }

Text MarketRows::text(const RowRef& row) const {
  const std::string_view bytes = *document;
  return market_item(bytes.substr(row.name, row.name_size), bytes.substr(row.code, row.code_size));
}

#ifdef TARNWICK_TEST_SEAMS
std::vector<Text> MarketRows::texts(const std::vector<RowRef>& rows) const {
  std::vector<Text> out;
  out.reserve(rows.size());
  for (const RowRef& row : rows) out.push_back(text(row));
  return out;
}
#endif

Text market_item(std::string_view display_name, std::string_view code) {
  Text item;
  item.reserve(display_name.size() + kItemGap + code.size());
  item.append(display_name).append(static_cast<std::size_t>(kItemGap), ' ').append(code);
  return item;
}

std::optional<std::pair<std::size_t, std::size_t>> markets_entry_content(std::string_view text) {
  const Markers& m = markers();
  const std::size_t open = m.entry.find_in(text, 0);
  if (open == npos) return std::nullopt;
  // The tag ends in ">", a character of its own: the content begins at a
  // character start.
  const std::size_t begin = open + kMarketsEntry.size();
  const std::size_t close = m.less.find_in(text, begin);
  if (close == npos || m.entry_end.find_in(text.substr(close, kEntryEnd.size()), 0) != 0) return std::nullopt;
  return std::pair{begin, close};
}

#ifdef TARNWICK_TEST_SEAMS
Text with_markets_entry(std::string_view document, std::string_view new_list) {
  const auto content = markets_entry_content(document);
  if (!content) return Text(document);
  return textops::text_join({document.substr(0, content->first), new_list, document.substr(content->second)});
}
#endif

void MarketConfig::clear() {
  usable_ = false;
  absent_ = false;
  bytes_.reset();
  text_size_ = 0;
  entry_.reset();
  markets_list_ = MarketsList();
  stamp_ = {};
}

LoadOutcome MarketConfig::load_markets() { return load(true); }

LoadOutcome MarketConfig::load_bytes(textops::Bytes bytes) { return load(true, std::move(bytes)); }

Outcome MarketConfig::load_document() {
  LoadOutcome outcome = load(false);
  if (auto* unusable = std::get_if<Outcome>(&outcome)) return *unusable;
  return {};
}

LoadOutcome MarketConfig::load(bool rows, std::optional<textops::Bytes> held) {
  clear();
  from_file_ = !held;
  try {
    LoadOutcome outcome = held ? sort(*std::move(held), {}, rows) : read_and_sort(rows);
    if (const auto* unusable = std::get_if<Outcome>(&outcome)) {
      const std::shared_ptr<const textops::Bytes> as_read = bytes_;
      const std::size_t text_size = text_size_;
      const platform::FileStamp stamp = stamp_;
      clear();
      // What a reset writes over: the bytes as read of a document that is
      // empty or cut short, or the absence of one.
      if (unusable->code == Code::document_incomplete || unusable->code == Code::document_empty) {
        bytes_ = as_read;
        text_size_ = text_size;
        stamp_ = stamp;
      }
      absent_ = unusable->code == Code::no_document;
      return outcome;
    }
    usable_ = true;
    return outcome;
  } catch (const std::bad_alloc&) {
    clear();
    Outcome out_of_memory = failure(Code::no_memory, std::make_error_code(std::errc::not_enough_memory));
    // The folder is named when a copy of its name can still be had.
    try {
      out_of_memory.path = folder_.directory();
    } catch (const std::bad_alloc&) {
    }
    return out_of_memory;
  }
}

LoadOutcome MarketConfig::read_and_sort(bool with_rows) {
  platform::Step failed = platform::Step::none;
  auto read = platform::file_read_guarded(folder_.path(kMarketDocumentPath), wait_, &failed);
  if (!read) return unreadable(failed, read.error());
  return sort(std::move(read->bytes), read->stamp, with_rows);
}

LoadOutcome MarketConfig::sort(textops::Bytes bytes, platform::FileStamp stamp, bool with_rows) {
  // The buffer the file was read into is the document: no copy of it.
  bytes_ = std::make_shared<const textops::Bytes>(std::move(bytes));
  stamp_ = stamp;
  const std::string_view all = *bytes_;
  text_size_ = std::min(all.find('\0'), all.size());
  const std::string_view text = all.substr(0, text_size_);
  if (text.empty()) return failure(Code::document_empty, {}, folder_.directory());
  // The list is what lies between the entry's tag and the next "</entry>":
  // the entry's content when the entry is complete, found by that one scan.
  if (const auto content = markets_entry_content(text)) {
    entry_ = Entry{content->first, content->second};
    markets_list_ = MarketsList::viewing(text.substr(content->first, content->second - content->first));
  } else {
    markets_list_ = MarketsList::viewing(textops::between_view(text, markers().entry, markers().entry_end));
  }
  if (!with_rows) {
    // Only the sections are counted: no table of the codes, no names.
    std::size_t pieces = 0;
    textops::for_each_split_view(text, kSectionMarker, [&](std::string_view) { return ++pieces < 3; });
    if (pieces < 3) return failure(Code::document_incomplete, {}, folder_.directory());
    return MarketRows{bytes_, {}, {}, {}};
  }
  MarketRows rows{bytes_, {}, {}, {}};
  auto ref = [&](std::string_view name, std::string_view code) {
    return RowRef{static_cast<std::uint32_t>(name.data() - all.data()), static_cast<std::uint32_t>(name.size()),
                  static_cast<std::uint32_t>(code.data() - all.data()), static_cast<std::uint32_t>(code.size())};
  };
  const WholeCodes membership(markets_list_.text());
  const std::size_t pieces =
      visit_markets(&membership, text, [&](std::string_view code, std::string_view name, bool in_use) {
        // A missing marker gives an empty view that points nowhere in particular.
        if (name.empty()) name = all.substr(0, 0);
        if (code.empty()) code = all.substr(0, 0);
        (in_use ? rows.in_use : hidden_name(name) ? rows.hidden : rows.trimmed).push_back(ref(name, code));
      });
  if (pieces < 3) return failure(Code::document_incomplete, {}, folder_.directory());
  return rows;
}

std::vector<std::string_view> MarketConfig::pieces() const {
  const std::string_view all = this->all();
  if (!entry_) return {all};
  return {all.substr(0, entry_->begin), markets_list_.text(), all.substr(entry_->end)};
}

Text MarketConfig::document_bytes() const {
  const std::vector<std::string_view> all = pieces();
  std::size_t size = 0;
  for (const std::string_view piece : all) size += piece.size();
  Text out;
  out.reserve(size);
  for (const std::string_view piece : all) out.append(piece);
  return out;
}

std::optional<std::string_view> MarketConfig::document_as_read() const {
  const std::string_view all = this->all();
  if (!entry_) return all;
  const std::string_view list = markets_list_.text();
  if (list.data() == all.data() + entry_->begin && list.size() == entry_->end - entry_->begin) return all;
  return std::nullopt;
}

#ifdef TARNWICK_TEST_SEAMS
Text MarketConfig::market_document() const {
  Text all = document_bytes();
  all.resize(std::min(all.find('\0'), all.size()));
  return all;
}
#endif

bool MarketConfig::entry_complete() const {
  if (!entry_) return false;
  // As read, the first "<" after the content began "</entry>". The content
  // written since holds codes, which could hold a "<" of their own, or end in
  // the first byte of a character that takes the "<" as its second.
  const std::string_view content = markets_list_.text();
  const std::string_view tail = all().substr(entry_->end, text_size_ - entry_->end);
  std::size_t at = textops::find_at_char_start(content, "<", 0, false);
  if (at != npos) {
    const Text rest = textops::text_join({content.substr(at), tail.substr(0, kEntryEnd.size())});
    return textops::find_at_char_start(std::string_view(rest).substr(0, kEntryEnd.size()), kEntryEnd, 0, true) == 0;
  }
  std::size_t end = 0;
  while (end < content.size()) end += textops::char_width(content, end);
  if (end == content.size()) return true;  // the tail's "<" stands at a character start, as read
  at = textops::find_at_char_start(tail, "<", end - content.size(), false);
  return at != npos && textops::find_at_char_start(tail.substr(at, kEntryEnd.size()), kEntryEnd, 0, true) == 0;
}

void MarketConfig::for_each_market(const std::function<void(const Market&)>& visit) const {
  for_each_market(markets_list_, visit);
}

void MarketConfig::for_each_market(const MarketsList& list, const std::function<void(const Market&)>& visit) const {
  if (!usable_) return;
  const WholeCodes in_use(list.text());
  visit_markets(&in_use, all().substr(0, text_size_), [&](std::string_view code, std::string_view name, bool used) {
    visit(Market{code, name, used, !used && hidden_name(name)});
  });
}

void MarketConfig::for_each_section(
    const std::function<bool(std::string_view code, std::string_view name)>& visit) const {
  if (!usable_) return;
  visit_markets(nullptr, all().substr(0, text_size_),
                [&](std::string_view code, std::string_view name, bool) { return visit(code, name); });
}

std::optional<StoreOutcome> MarketConfig::failed_store(const platform::WriteResult& result) {
  if (result.ok()) return std::nullopt;
  const std::error_code error = result.error;
  if (error == platform::file_errc::changed || platform::failure_kind(error) == platform::FailureKind::missing ||
      error == platform::file_errc::not_a_regular_file) {
    StoreOutcome changed{false, failure(Code::changed_meanwhile, error, folder_.path(kMarketDocumentPath)),
                         load_markets()};
    // What the document is now, for the words that tell it: still a
    // document, or gone.
    if (const auto* now = std::get_if<Outcome>(&*changed.reloaded)) changed.failure.reason = now->reason;
    return changed;
  }
  if (platform::failure_kind(error) == platform::FailureKind::no_memory)
    return StoreOutcome{false, failure(Code::no_memory, error), std::nullopt};
  return StoreOutcome{false, write_failure(Code::not_written, result, folder_.path(kMarketDocumentPath)), std::nullopt};
}

StoreOutcome MarketConfig::store_markets_list(const MarketsList& new_list) {
  // The entry is the one found in the text before any zero byte, as the
  // lists were; the edit goes between the bytes around it, so whatever
  // follows a zero byte stays.
  if (!from_file_ || !entry_complete())
    return {false, failure(Code::no_markets_entry, {}, folder_.path(kMarketDocumentPath)), std::nullopt};
  const std::vector<std::string_view> now = pieces();
  const std::string_view next[] = {now[0], new_list.text(), now[2]};
  const platform::ExpectedContent expected{now, stamp_};
  platform::FileStamp written;
  const platform::WriteResult result =
      platform::file_write_all(folder_.path(kMarketDocumentPath), next, &expected, &written, wait_);
  if (auto failed = failed_store(result)) return *std::move(failed);
  markets_list_ = new_list;
  stamp_ = written;
  return {true, {}, std::nullopt};
}

StoreOutcome MarketConfig::store_document(std::string_view bytes) {
  if (!from_file_ || (!bytes_ && !absent_))
    return {false, failure(Code::no_markets_entry, {}, folder_.path(kMarketDocumentPath)), std::nullopt};
  const Text path = folder_.path(kMarketDocumentPath);
  platform::WriteResult result;
  if (absent_) {
    // Made anew, and never over a file another program made meanwhile.
    result = platform::file_create_new(path, bytes);
    if (result == std::make_error_code(std::errc::file_exists)) result.error = platform::file_errc::changed;
  } else {
    const std::vector<std::string_view> now = pieces();
    const platform::ExpectedContent expected{now, stamp_};
    const std::string_view next[] = {bytes};
    result = platform::file_write_all(path, next, &expected, nullptr, wait_);
  }
  if (auto failed = failed_store(result)) return *std::move(failed);
  return {true, {}, load_markets()};
}

StoreOutcome MarketConfig::confirm_unchanged() {
  const Text path = folder_.path(kMarketDocumentPath);
  auto now = platform::file_read_all(path);
  if (!now && platform::failure_kind(now.error()) != platform::FailureKind::missing) {
    const bool held = platform::failure_kind(now.error()) == platform::FailureKind::in_use;
    return {false, failure(held ? Code::document_in_use : Code::not_written, now.error(), path), std::nullopt};
  }
  if (now && holds(*now, pieces())) return {false, {}, std::nullopt};
  StoreOutcome changed{
      false, failure(Code::changed_meanwhile, now ? std::error_code(platform::file_errc::changed) : now.error(), path),
      load_markets()};
  if (const auto* reloaded = std::get_if<Outcome>(&*changed.reloaded)) changed.failure.reason = reloaded->reason;
  return changed;
}

Outcome MarketConfig::unreadable(platform::Step failed, std::error_code error) const {
  const Text& folder = folder_.directory();
  if (failed == platform::Step::recover) return failure(Code::interrupted_write, error, folder);
  if (error == platform::file_errc::bad_path) return failure(Code::folder_not_cp936, error, folder);
  if (error == std::make_error_code(std::errc::operation_canceled)) return failure(Code::interrupted, error, folder);
  if (error == platform::file_errc::busy) return failure(Code::busy, error, folder);
  switch (platform::failure_kind(error)) {
    case platform::FailureKind::missing:
      return failure(Code::no_document, error, folder);
    case platform::FailureKind::in_use:
      return failure(Code::document_in_use, error, folder);
    case platform::FailureKind::no_memory:
      return failure(Code::no_memory, error, folder);
    default:
      break;
  }
  if (error == platform::file_errc::too_large) return failure(Code::document_too_large, error, folder);
  return failure(Code::document_unreadable, error, folder);
}

}  // namespace hostcfg
