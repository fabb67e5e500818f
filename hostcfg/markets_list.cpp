#include "hostcfg/markets_list.h"

#include <algorithm>
#include <optional>

#include "textops/text_scan.h"

namespace hostcfg {
namespace {

using textops::Text;

constexpr std::size_t npos = std::string_view::npos;

// Offsets of the whole occurrences of `code` in `list`, left to right and not
// overlapping, found at character starts like every other scan of a text;
// `visit` returns whether to go on.
template <typename Visit>
void for_each_whole_code(std::string_view list, std::string_view code, Visit visit) {
  if (code.empty()) return;
  const textops::Needle needle(code, false);
  std::size_t from = 0;
  while (true) {
    const std::size_t at = needle.find_in(list, from);
    if (at == npos) return;
    const std::size_t end = at + code.size();
    const bool starts = at == 0 || is_code_separator(list[at - 1]);
    const bool ends = end == list.size() || is_code_separator(list[end]);
    if (starts && ends) {
      if (!visit(at)) return;
      from = end;
    } else {
      from = at + textops::char_width(list, at);
    }
  }
}

bool is_whole_code_in(std::string_view list, std::string_view code) {
  bool found = false;
  for_each_whole_code(list, code, [&](std::size_t) {
    found = true;
    return false;
  });
  return found;
}

bool has_separator(std::string_view code) { return std::any_of(code.begin(), code.end(), is_code_separator); }

std::uint64_t hash_of(std::string_view code) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char byte : code) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
  return hash;
}

}  // namespace

bool MarketsList::contains(std::string_view code) const { return is_whole_code_in(text_, code); }

void MarketsList::set(Text text) {
  owned_ = std::make_shared<Text>(std::move(text));
  text_ = *owned_;
}

// A whole occurrence of a code without a separator is exactly one of the
// list's separated pieces: a piece begins after a separator byte, which ends a
// character whether it stands alone or is a second byte, so every piece begins
// at a character start.
WholeCodes::WholeCodes(std::string_view markets_list) : list_(markets_list) {
  std::size_t pieces = 0;
  for_each_separated_piece(markets_list, [&](std::string_view) { ++pieces; });
  std::size_t size = 16;
  while (size < 2 * pieces) size *= 2;
  slots_.resize(size);
  for_each_separated_piece(markets_list, [&](std::string_view code) {
    const std::uint64_t hash = hash_of(code);
    slots_[index_for(code, hash)] =
        Slot{static_cast<std::uint32_t>(code.data() - markets_list.data()), static_cast<std::uint32_t>(hash >> 32)};
  });
}

// The slot that holds `code`, else the free slot where it would go.
std::size_t WholeCodes::index_for(std::string_view code, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if (slot.begin == kFree) return at;
    if (slot.tag != tag) continue;
    const std::string_view rest = list_.substr(slot.begin);
    if (rest.substr(0, code.size()) == code && (rest.size() == code.size() || is_code_separator(rest[code.size()])))
      return at;
  }
}

bool WholeCodes::contains(std::string_view code) const {
  if (code.empty()) return false;
  if (has_separator(code)) return is_whole_code_in(list_, code);
  return slots_[index_for(code, hash_of(code))].begin != kFree;
}

namespace {

// ---- The moves of a request, planned at once.
//
// A list is runs of separators and, between them, its pieces (the runs of
// other bytes). The moves change only the runs: a trim deletes the pieces of
// its code, so that the runs around each merge into one, and every tidy
// turns each run into spaces, halves it, and takes one space off the run
// that begins or ends the list. Pieces are never split, joined or changed: a
// halved run keeps at least one space. So the plan is: which pieces go at
// which move, the merges in the order of the moves, and each run's length
// after the tidies that follow its last merge, worked out once for the run.
//
// A piece that ends in the first byte of a character takes the separator
// after it as that character's second byte: that byte is no space to the
// tidy, and counts as a space of the run only once the piece is gone.

// Whether the last character of a piece is the first byte of a double-byte
// character, which takes the separator after the piece as its second.
bool ends_open(std::string_view piece) {
  std::size_t last = 0;
  for (std::size_t at = 0; at < piece.size(); at += textops::char_width(piece, at)) last = at;
  return !piece.empty() && last == piece.size() - 1 && static_cast<unsigned char>(piece[last]) >= 0x80;
}

// A run of separators: the spaces a tidy may take, and whether its first
// byte is the second byte of the character that ends the piece before it.
struct Run {
  std::size_t spaces = 0;
  bool held = false;
};

Run run_of(std::size_t bytes, bool after_open_piece) {
  const bool held = after_open_piece && bytes > 0;
  return {bytes - (held ? 1 : 0), held};
}

// A run's spaces after `tidies` tidies, at `ends` ends of the list (0, 1, or
// 2 for the run that is the whole list): each halves them, rounded up, and
// takes one off at each end the run stands at. At most a few dozen rounds
// before a fixed point (1 space inside, none at an end).
std::size_t after_tidies(std::size_t spaces, int ends, std::size_t tidies) {
  for (; tidies > 0; --tidies) {
    std::size_t next = (spaces + 1) / 2;
    next = next > static_cast<std::size_t>(ends) ? next - static_cast<std::size_t>(ends) : 0;
    if (next == spaces) break;
    spaces = next;
  }
  return spaces;
}

// The runs and pieces of a list in turn, beginning and ending with a run
// (either may be empty): run(), then, while more(), piece() and run().
class Tokens {
 public:
  explicit Tokens(std::string_view list) : list_(list) {}
  std::string_view run() { return take(true); }
  [[nodiscard]] bool more() const { return at_ < list_.size(); }
  std::string_view piece() { return take(false); }

 private:
  std::string_view take(bool separators) {
    const std::size_t begin = at_;
    while (at_ < list_.size() && is_code_separator(list_[at_]) == separators) ++at_;
    return list_.substr(begin, at_ - begin);
  }
  std::string_view list_;
  std::size_t at_ = 0;
};

// Codes told apart by their bytes, each with a number: one compact
// open-addressed table of views (into the list, or into the codes named).
class Numbered {
 public:
  explicit Numbered(std::size_t codes) {
    std::size_t size = 16;
    while (size < 2 * codes) size *= 2;
    slots_.resize(size);
  }
  // The number of `code`, after `number` makes it known: `next` when it is new.
  std::uint32_t number(std::string_view code, std::uint32_t next) {
    Slot& slot = slots_[index_of(code)];
    if (slot.code.data() == nullptr) slot = {code, next};
    return slot.number;
  }
  // The number of `code`, or kNone.
  [[nodiscard]] std::uint32_t find(std::string_view code) const {
    const Slot& slot = slots_[index_of(code)];
    return slot.code.data() ? slot.number : kNone;
  }
  static constexpr std::uint32_t kNone = UINT32_MAX;

 private:
  struct Slot {
    std::string_view code;  // null data: free
    std::uint32_t number = 0;
  };
  [[nodiscard]] std::size_t index_of(std::string_view code) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash_of(code) & mask;
    while (slots_[at].code.data() && slots_[at].code != code) at = (at + 1) & mask;
    return at;
  }
  std::vector<Slot> slots_;
};

// The runs that merge: a stretch of the list from the run before a piece
// that goes to the run after the last of the pieces that go with it, every
// piece between them going too. The list's first run and its last stand in
// stretches of their own even when no piece beside them goes.
struct Stretch {
  std::uint32_t first_run = 0, last_run = 0;  // into Planner::runs_
  std::size_t begin = 0, end = 0;             // its bytes in the list
  bool at_start = false, at_end = false;
  bool after_open_piece = false;  // the piece before it ends in the first byte of a character
};

// One piece that goes: the run before it (the run after is the next), and
// which move takes it (a key that the move numbers turn into its number).
struct Going {
  std::uint32_t key;
  std::uint32_t run_before;
  std::uint32_t stretch;
};

class Planner {
 public:
  Planner(std::string_view list, ListMove move, std::span<const Text> codes)
      : list_(list), move_(move), codes_(codes), named_(codes.size()), named_in_list_(codes.size(), 0) {
    for (std::uint32_t i = 0; i < codes.size(); ++i) named_.number(codes[i], i);
  }

  ListMoves plan(const MarketsList& list);

 private:
  // The key of the move that takes `piece`, or Numbered::kNone when it stays.
  std::uint32_t going(std::string_view piece);
  void read_list();
  void open_stretch(std::string_view run, bool after_open_piece, bool at_start);
  void close_stretch(std::size_t end, bool at_end);
  void merge_in_move_order(const std::vector<std::uint32_t>& move_of);
  [[nodiscard]] int ends_of(const Stretch& s, std::uint32_t first, std::uint32_t last) const {
    return (s.at_start && first == s.first_run ? 1 : 0) + (s.at_end && last == s.last_run ? 1 : 0);
  }
  void write_between(std::string_view bytes, Text& out) const;
  void write_stretch(const Stretch& s, Text& out) const;

  std::string_view list_;
  ListMove move_;
  std::span<const Text> codes_;
  Numbered named_;
  std::vector<char> named_in_list_;
  std::optional<Numbered> others_;  // an ensure's: the codes of the list it trims
  std::vector<std::string_view> others_in_order_;

  std::vector<Run> runs_;
  std::vector<std::size_t> tidied_;       // per run: after how many tidies its spaces are counted
  std::vector<std::uint32_t> other_end_;  // per run at either end of merged runs: the run at the other end
  std::vector<Going> goes_;
  std::vector<Stretch> stretches_;
  bool in_stretch_ = false;

  std::size_t trims_ = 0;
  std::vector<std::string_view> restored_;
};

std::uint32_t Planner::going(std::string_view piece) {
  const std::uint32_t named = named_.find(piece);
  if (named != Numbered::kNone) named_in_list_[named] = 1;
  if (move_ == ListMove::restore) return Numbered::kNone;
  if (move_ == ListMove::trim || named != Numbered::kNone) return move_ == ListMove::trim ? named : Numbered::kNone;
  const auto next = static_cast<std::uint32_t>(others_in_order_.size());
  const std::uint32_t number = others_->number(piece, next);
  if (number == next) others_in_order_.push_back(piece);
  return number;
}

void Planner::open_stretch(std::string_view run, bool after_open_piece, bool at_start) {
  Stretch s;
  s.first_run = static_cast<std::uint32_t>(runs_.size());
  s.begin = static_cast<std::size_t>(run.data() - list_.data());
  s.at_start = at_start;
  s.after_open_piece = after_open_piece;
  stretches_.push_back(s);
  runs_.push_back(run_of(run.size(), after_open_piece));
  in_stretch_ = true;
}

void Planner::close_stretch(std::size_t end, bool at_end) {
  Stretch& s = stretches_.back();
  s.last_run = static_cast<std::uint32_t>(runs_.size() - 1);
  s.end = end;
  s.at_end = at_end;
  in_stretch_ = false;
}

void Planner::read_list() {
  if (move_ == ListMove::ensure) {
    std::size_t pieces = 0;
    for_each_separated_piece(list_, [&](std::string_view) { ++pieces; });
    others_.emplace(pieces);
  }
  Tokens tokens(list_);
  std::string_view run = tokens.run();
  open_stretch(run, false, true);
  bool open_piece = false;  // the last piece read ends in the first byte of a character
  while (tokens.more()) {
    const std::string_view piece = tokens.piece();
    if (const std::uint32_t key = going(piece); key != Numbered::kNone) {
      if (!in_stretch_) open_stretch(run, open_piece, false);
      goes_.push_back(
          {key, static_cast<std::uint32_t>(runs_.size() - 1), static_cast<std::uint32_t>(stretches_.size() - 1)});
    } else if (in_stretch_) {
      close_stretch(static_cast<std::size_t>(piece.data() - list_.data()), false);
    }
    open_piece = ends_open(piece);
    // The run after a piece that goes is the stretch's; after one that
    // stays, the next piece says whether a stretch begins with it.
    run = tokens.run();
    if (in_stretch_) runs_.push_back(run_of(run.size(), open_piece));
  }
  if (!in_stretch_) open_stretch(run, open_piece, false);
  close_stretch(list_.size(), true);
}

// Each move's pieces go in the order of the moves, the runs around each
// merging, each counted first after the tidies it has been through as it
// stood. A bucket of pieces per move keeps it linear.
void Planner::merge_in_move_order(const std::vector<std::uint32_t>& move_of) {
  std::vector<std::uint32_t> first(trims_ + 2, 0);
  for (const Going& g : goes_) ++first[move_of[g.key] + 1];
  for (std::size_t m = 1; m < first.size(); ++m) first[m] += first[m - 1];
  std::vector<std::uint32_t> order(goes_.size());
  for (std::uint32_t i = 0; i < goes_.size(); ++i) order[first[move_of[goes_[i].key]]++] = i;

  tidied_.assign(runs_.size(), 0);
  other_end_.resize(runs_.size());
  for (std::uint32_t r = 0; r < runs_.size(); ++r) other_end_[r] = r;
  for (const std::uint32_t i : order) {
    const Going& g = goes_[i];
    const Stretch& s = stretches_[g.stretch];
    const std::size_t tidies = move_of[g.key];  // made before this move
    const std::uint32_t a = g.run_before, b = a + 1;
    const std::uint32_t left = other_end_[a], right = other_end_[b];
    Run& merged = runs_[left];
    merged.spaces = after_tidies(merged.spaces, ends_of(s, left, a), tidies - tidied_[left]);
    // The byte the gone piece's last character held is a space of its own now.
    merged.spaces += after_tidies(runs_[b].spaces, ends_of(s, b, right), tidies - tidied_[b]) + (runs_[b].held ? 1 : 0);
    tidied_[left] = tidies;
    other_end_[left] = right;
    other_end_[right] = left;
  }
}

// The bytes between two stretches, which begin and end with a piece that
// stays: the pieces as they are, each run tidied as often as there are moves.
void Planner::write_between(std::string_view bytes, Text& out) const {
  const std::size_t tidies = trims_ + restored_.size();
  Tokens tokens(bytes);
  tokens.run();
  while (tokens.more()) {
    const std::string_view piece = tokens.piece();
    out.append(piece);
    const Run r = run_of(tokens.run().size(), ends_open(piece));
    out.append((r.held ? 1 : 0) + after_tidies(r.spaces, 0, tidies), ' ');
  }
}

// A stretch once every move is made; the list's last, then the codes
// restored: each appended after one space to the list the moves before it
// left, the first after what the trims left of the last run.
void Planner::write_stretch(const Stretch& s, Text& out) const {
  const std::size_t tidies = trims_ + restored_.size();
  const Run& r = runs_[s.first_run];
  const int ends = ends_of(s, s.first_run, s.last_run);
  if (!s.at_end || restored_.empty()) {
    out.append((r.held ? 1 : 0) + after_tidies(r.spaces, ends, tidies - tidied_[s.first_run]), ' ');
    return;
  }
  std::size_t bytes = after_tidies(r.spaces, ends, trims_ - tidied_[s.first_run]) + (r.held ? 1 : 0) + 1;
  bool open_piece = s.after_open_piece;
  for (std::size_t i = 0; i < restored_.size(); ++i) {
    const Run before = run_of(bytes, open_piece);
    // With no piece left, the first stands at the start of the list.
    const int at_start = i == 0 && s.at_start ? 1 : 0;
    out.append((before.held ? 1 : 0) + after_tidies(before.spaces, at_start, restored_.size() - i), ' ');
    out.append(restored_[i]);
    open_piece = ends_open(restored_[i]);
    bytes = 1;  // the last run after a restore is empty
  }
}

ListMoves Planner::plan(const MarketsList& list) {
  read_list();
  ListMoves moves;
  // The number of each trim, in the order the moves are made.
  std::vector<std::uint32_t> move_of;
  if (move_ == ListMove::ensure) {
    trims_ = others_in_order_.size();
    move_of.resize(trims_);
    for (std::uint32_t i = 0; i < trims_; ++i) move_of[i] = i;
    moves.trimmed = others_in_order_;
  }
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    if (move_ == ListMove::trim) {
      move_of.push_back(static_cast<std::uint32_t>(trims_));
      if (named_in_list_[i]) {
        ++trims_;
        moves.trimmed.emplace_back(codes_[i]);
      }
    } else if (!named_in_list_[i]) {
      restored_.emplace_back(codes_[i]);
    }
  }
  moves.restored = restored_;
  if (trims_ == 0 && restored_.empty()) {
    moves.list = list;
    return moves;
  }
  merge_in_move_order(move_of);
  Text out;
  std::size_t grows = 0;
  for (const std::string_view code : restored_) grows += code.size() + 1;
  out.reserve(list_.size() + grows);
  std::size_t written = 0;
  for (const Stretch& s : stretches_) {
    write_between(list_.substr(written, s.begin - written), out);
    write_stretch(s, out);
    written = s.end;
  }
  moves.list = MarketsList::taking(std::move(out));
  return moves;
}

}  // namespace

ListMoves plan_list_moves(const MarketsList& list, ListMove move, std::span<const Text> codes) {
  return Planner(list.text(), move, codes).plan(list);
}

}  // namespace hostcfg
