#include "hostcfg/market_moves.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "textops/codepage.h"

namespace hostcfg {
namespace {

using textops::Text;

bool is_device_name(std::string_view name) {
  // Windows resolves these to devices in any folder, with or without an
  // extension and with trailing spaces before it.
  std::string stem = textops::text_fold_case(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
         stem[3] <= '9';
}

}  // namespace

std::optional<Outcome> code_refusal(std::string_view code) {
  // A separator byte separates wherever it stands, the second byte of a
  // character too: the tidy would turn it into a space.
  bool whole = !code.empty() && std::none_of(code.begin(), code.end(), is_code_separator);
  for (std::size_t at = 0; whole && at < code.size(); at += textops::char_width(code, at)) {
    const auto c = static_cast<unsigned char>(code[at]);
    // A code that ends inside a double-byte character would take the
    // separator after it as that character's second byte.
    const bool cut = c >= 0x80 && at + 1 == code.size();
    if (c == '<' || c == '>' || c == '&' || cut) whole = false;
  }
  if (whole) return std::nullopt;
  return about(Code::unwritable_code, Text(code));
}

bool is_safe_data_folder_name(std::string_view code) {
  // Judged on the decoded name, where every byte below 0x80 is a character of
  // its own: the second byte of a double-byte character is no separator.
  const auto name = textops::cp936_to_utf8(code);
  if (!name || name->empty()) return false;
  const char first = name->front();
  const char last = name->back();
  // A leading dot covers "." and ".."; Windows drops trailing dots and spaces,
  // so "SH." and "SH " would name DATA\SH and "." or " " DATA itself.
  if (first == '.' || first == ' ' || last == '.' || last == ' ') return false;
  for (unsigned char c : *name) {
    if (c < 0x20) return false;
    if (std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return !is_device_name(*name);
}

namespace {

using Kind = MoveRequest::Kind;

// Sets of texts asked about with views, without a copy for each question.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<Text, TextHash, std::equal_to<>>;
// Codes found in the document's sections, each with its name there.
using SectionNames = std::unordered_map<std::string_view, std::string_view, TextHash, std::equal_to<>>;

// The codes of a request, each once, in the order first named; and a set of
// them for the questions asked of every market.
struct Wanted {
  explicit Wanted(const std::vector<Text>& codes) {
    for (const Text& code : codes) {
      if (set.insert(code).second) order.push_back(code);
    }
  }
  [[nodiscard]] bool has(std::string_view code) const { return set.find(code) != set.end(); }
  std::vector<Text> order;
  TextSet set;
};

Text data_folder(const MarketConfig& config, std::string_view code) {
  return config.folder().path(textops::text_join({kDataPath, code}));
}

// The moves `request` makes on `outcome.list`, in order, planned at once.
void plan_list(MoveOutcome& outcome, const MoveRequest& request, const Wanted& wanted) {
  const ListMove move = request.kind == Kind::trim      ? ListMove::trim
                        : request.kind == Kind::restore ? ListMove::restore
                                                        : ListMove::ensure;
  ListMoves planned = plan_list_moves(outcome.list, move, wanted.order);
  outcome.moves.reserve(planned.trimmed.size() + planned.restored.size());
  for (const std::string_view code : planned.trimmed) outcome.moves.push_back({true, Text(code), {}});
  for (const std::string_view code : planned.restored) outcome.moves.push_back({false, Text(code), {}});
  outcome.list = planned.list;  // shares its bytes
}

// A code asked about in the pass over the sections: the name of its
// section, once one is found.
struct Named {
  std::string_view name;
  bool known = false;
};

// Gives each move the name its section has, and lists the codes named that no
// section has.
void record_names(MoveOutcome& outcome, const Wanted& wanted,
                  const std::unordered_map<std::string_view, Named>& names) {
  for (Move& move : outcome.moves) move.name = names.at(move.code).name;
  for (const Text& code : wanted.order) {
    if (!names.at(code).known) outcome.unknown.push_back(code);
  }
}

// The codes whose names the moves need, each with its name where `found`
// has it already.
std::unordered_map<std::string_view, Named> names_asked(const MoveOutcome& outcome, const Wanted& wanted,
                                                        const SectionNames& found) {
  std::unordered_map<std::string_view, Named> names;
  names.reserve(outcome.moves.size() + wanted.order.size());
  for (const Move& move : outcome.moves) names.emplace(move.code, Named{});
  for (const Text& code : wanted.order) names.emplace(code, Named{});
  for (auto& [code, named] : names) {
    if (const auto section = found.find(code); section != found.end()) named = Named{section->second, true};
  }
  return names;
}

// The names of the moves and the codes no section has, in one pass over the
// document (none when `found` names them all already); and, for a purge, the
// codes whose folders it may purge: those the moves leave trimmed, each once,
// that name a folder of their own.
std::vector<Text> name_moves_and_find_purges(const MarketConfig& config, MoveOutcome& outcome,
                                             const MoveRequest& request, const Wanted& wanted,
                                             const SectionNames& found) {
  std::unordered_map<std::string_view, Named> names = names_asked(outcome, wanted, found);
  std::size_t known = std::count_if(names.begin(), names.end(), [](const auto& name) { return name.second.known; });
  const bool purge = request.purge && request.kind != Kind::restore;
  std::vector<Text> candidates;
  std::unordered_set<std::string_view> candidate_set;
  // Only an ensure with a purge asks about every market; a table of the
  // list's codes is made for that alone.
  const bool purge_all = purge && request.kind == Kind::ensure;
  const std::optional<WholeCodes> in_use_after =
      purge_all ? std::optional<WholeCodes>(std::in_place, outcome.list.text()) : std::nullopt;
  // A trim takes every whole occurrence of its codes out: none of them is in
  // use after it.
  auto consider = [&](std::string_view code) {
    const bool in_use = in_use_after && in_use_after->contains(code);
    if (in_use || !is_safe_data_folder_name(code)) return;
    if (candidate_set.insert(code).second) candidates.emplace_back(code);
  };
  // Once every code named has its section, only an ensure's purge needs the
  // rest of the document.
  if (purge_all || known < names.size()) {
    config.for_each_section([&](std::string_view code, std::string_view name) {
      if (const auto at = names.find(code); at != names.end() && !at->second.known) {
        at->second = Named{name, true};
        ++known;
      }
      if (purge_all && !wanted.has(code)) consider(code);
      return purge_all || known < names.size();
    });
  }
  record_names(outcome, wanted, names);
  if (purge && request.kind == Kind::trim) {
    for (const Text& code : wanted.order) consider(code);
  }
  return candidates;
}

// One entry of DATA as the file system names it, by its name folded.
struct Listed {
  Text name;
  bool link = false;
};
// DATA's entries by their lookup keys.
using FoldedListing = std::unordered_multimap<Text, Listed>;

// A name as the terminal, a Windows program under Windows or Wine, looks it
// up: letter case ignored, and the dots and spaces that end it dropped. Names
// with the same key may name one folder; only that picks the folders to look
// at.
Text lookup_key(std::string_view name) {
  Text key = textops::text_fold_case(name);
  while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
  return key;
}

// Whether the folder the terminal opens for the market `code` is `own`: the
// folder of its very name when there is one, else each one DATA lists under
// the same lookup key (which the terminal would find instead). True, false, or
// why that cannot be told.
platform::Result<bool> is_folder_of_market(const MarketConfig& config, std::string_view code,
                                           const FoldedListing& folded, const platform::FileId& own) {
  auto same = [&](std::string_view name) -> platform::Result<bool> {
    const Text path = data_folder(config, name);
    const auto entry = platform::file_identity(path, false);
    if (!entry) return entry.error();
    if (*entry == own) return true;
    const auto target = platform::file_identity(path, true);
    return target && *target == own;
  };
  const auto exact = same(code);
  if (exact || platform::failure_kind(exact.error()) != platform::FailureKind::missing) return exact;
  const auto [first, last] = folded.equal_range(lookup_key(code));
  for (auto listed = first; listed != last; ++listed) {
    const auto found = same(listed->second.name);
    if (!found && platform::failure_kind(found.error()) != platform::FailureKind::missing) return found;
    if (found && *found) return true;
  }
  return false;
}

// Plans the purge of each candidate whose folder is there, listing DATA once
// and asking the file system about a name only where the listing cannot tell:
// a name that differs from the code in letter case alone names the folder on
// a file system that ignores letter case, and not on one that does not.
// Returns the listing, or nothing when DATA could not be listed (each
// candidate's purge is then refused with the reason).
std::optional<FoldedListing> plan_listed_folders(const MarketConfig& config, MoveOutcome& outcome,
                                                 const std::vector<Text>& candidates) {
  const auto listing = platform::directory_list(config.folder().path("\\DATA"));
  if (!listing) {
    if (platform::failure_kind(listing.error()) == platform::FailureKind::missing) return std::nullopt;
    for (const Text& code : candidates)
      outcome.purges.push_back({code, data_folder(config, code), listing.error(), {}, std::nullopt});
    return std::nullopt;
  }
  std::unordered_set<std::string_view> exact;
  FoldedListing folded;
  for (const platform::DirectoryEntry& entry : *listing) {
    exact.insert(entry.name);
    folded.emplace(lookup_key(entry.name), Listed{entry.name, entry.link});
  }
  for (const Text& code : candidates) {
    DataPurge purge{code, data_folder(config, code), {}, {}, std::nullopt};
    if (!exact.count(code)) {
      if (!folded.count(lookup_key(code))) continue;
      const auto present = platform::file_present(purge.folder);
      if (present && !*present) continue;
      if (!present) purge.refused = present.error();
    }
    outcome.purges.push_back(std::move(purge));
  }
  return folded;
}

// For each planned purge, the markets in use whose folders could be the one to
// purge: a name with the same lookup key, or one DATA lists as a link, which
// may lead anywhere.
std::vector<std::vector<Text>> markets_in_use_suspected(const MoveOutcome& outcome, const FoldedListing& folded) {
  std::unordered_map<Text, std::vector<std::size_t>> purges_by_fold;
  for (std::size_t i = 0; i < outcome.purges.size(); ++i)
    purges_by_fold[lookup_key(outcome.purges[i].code)].push_back(i);
  std::vector<std::vector<Text>> suspects(outcome.purges.size());
  outcome.list.for_each_code([&](std::string_view in_use) {
    const Text fold = lookup_key(in_use);
    const auto [first, last] = folded.equal_range(fold);
    const bool link = std::any_of(first, last, [](const auto& entry) { return entry.second.link; });
    if (link) {
      for (auto& of_purge : suspects) of_purge.emplace_back(in_use);
    } else if (const auto same = purges_by_fold.find(fold); same != purges_by_fold.end()) {
      for (const std::size_t i : same->second) suspects[i].emplace_back(in_use);
    }
  });
  return suspects;
}

// Refuses each purge whose folder is that of one of its suspects, or of which
// that cannot be told.
void refuse_folders_in_use(const MarketConfig& config, MoveOutcome& outcome, const FoldedListing& folded,
                           const std::vector<std::vector<Text>>& suspects) {
  for (std::size_t i = 0; i < outcome.purges.size(); ++i) {
    DataPurge& purge = outcome.purges[i];
    if (purge.refused || suspects[i].empty()) continue;
    // The entry itself, not what it leads to: a link purged is only the link
    // gone, which matters only when it is the entry of a market in use.
    const auto own = platform::file_identity(purge.folder, false);
    if (!own) {
      if (platform::failure_kind(own.error()) != platform::FailureKind::missing) purge.refused = own.error();
      continue;
    }
    for (const Text& in_use : suspects[i]) {
      const auto found = is_folder_of_market(config, in_use, folded, *own);
      if (found && !*found) continue;
      // A folder of a market in use, or one of which that cannot be told.
      purge.refused = found ? std::error_code(platform::file_errc::in_use_folder) : found.error();
      if (found) purge.in_use_code = in_use;
      break;
    }
  }
}

// Plans the purges of the candidates whose folders are there and refuses those
// that are the folder of a market in use.
void find_data_folders(const MarketConfig& config, MoveOutcome& outcome, const std::vector<Text>& candidates) {
  if (candidates.empty()) return;
  const auto folded = plan_listed_folders(config, outcome, candidates);
  if (!folded || outcome.purges.empty()) return;
  refuse_folders_in_use(config, outcome, *folded, markets_in_use_suspected(outcome, *folded));
}

}  // namespace

void settle_unseen(DataPurge& purge) {
  platform::RemoveOutcome& removal = *purge.removal;
  if (!removal.existed && platform::failure_kind(removal.first_reason) != platform::FailureKind::missing &&
      removal.left == 0) {
    removal.left = 1;
    removal.first_left = purge.folder;
  }
}

namespace {

// The codes as a message lists them: "SH, SZ".
Text listed(const std::vector<Text>& codes) {
  Text list;
  for (const Text& code : codes) {
    if (!list.empty()) list += ", ";
    list += code;
  }
  return list;
}

}  // namespace

namespace {

// The sections of the codes named, in that very spelling: each code's name,
// from the first section that has it. One look at the sections, ended once
// every code is found, with no table of folded codes.
SectionNames sections_as_named(const MarketConfig& config, const std::vector<Text>& named) {
  std::unordered_set<std::string_view> missing(named.begin(), named.end());
  SectionNames found;
  found.reserve(missing.size());
  config.for_each_section([&](std::string_view code, std::string_view name) {
    if (missing.erase(code)) found.emplace(code, name);
    return !missing.empty();
  });
  return found;
}

// match_codes for a request of which some code is not found as named: every
// section's code folded and compared.
CodeMatch match_by_letter_case(const MarketConfig& config, const std::vector<Text>& named) {
  // Only the codes named are kept, with the markets whose codes they are but
  // for letter case: one pass over the sections, a table as large as the
  // request, not as the document.
  struct Seen {
    std::vector<Text> folded;  // distinct codes of the document that fold as it does
  };
  std::unordered_map<Text, std::size_t> by_fold;  // the named, folded, to their places in `seen`
  std::vector<Seen> seen;
  TextSet exact_named(named.begin(), named.end());
  for (const Text& code : named) {
    if (by_fold.emplace(textops::text_fold_case(code), seen.size()).second) seen.emplace_back();
  }
  TextSet exact_seen;
  config.for_each_section([&](std::string_view code, std::string_view) {
    const auto found = by_fold.find(textops::text_fold_case(code));
    if (found == by_fold.end()) return true;
    Seen& slot = seen[found->second];
    if (exact_named.count(code)) exact_seen.emplace(code);
    if (std::find(slot.folded.begin(), slot.folded.end(), code) == slot.folded.end()) slot.folded.emplace_back(code);
    return true;
  });
  CodeMatch match;
  for (const Text& code : named) {
    const Seen& slot = seen[by_fold.at(textops::text_fold_case(code))];
    if (exact_seen.count(code) || slot.folded.size() <= 1) {
      match.codes.push_back(exact_seen.count(code) || slot.folded.empty() ? code : slot.folded.front());
    } else {
      match.ambiguous.emplace_back(code, slot.folded);
    }
  }
  return match;
}

// Whether every code named is among those found.
bool all_found(const SectionNames& found, const std::vector<Text>& named) {
  return std::all_of(named.begin(), named.end(), [&](const Text& code) { return found.count(code) > 0; });
}

}  // namespace

CodeMatch match_codes(const MarketConfig& config, const std::vector<Text>& named) {
  // A code found as named is itself whatever else folds as it does: when
  // every one is, nothing is matched by letter case.
  if (all_found(sections_as_named(config, named), named)) return CodeMatch{named, {}};
  return match_by_letter_case(config, named);
}

MoveOutcome plan_moves(const MarketConfig& config, const MoveRequest& request) {
  MoveOutcome outcome;
  try {
    outcome.before = config.markets_list();
    outcome.list = config.markets_list();
    outcome.document = config.bytes();
    std::vector<Text> codes = request.codes;
    // The names of the codes as named, when the look for them found them
    // all: the moves of a trim or a restore need no other pass.
    SectionNames found;
    if (!request.exact) {
      found = sections_as_named(config, request.codes);
      if (!all_found(found, request.codes)) found.clear();
      CodeMatch match = found.empty() ? match_by_letter_case(config, request.codes) : CodeMatch{request.codes, {}};
      if (!match.ambiguous.empty()) {
        const auto& [code, markets] = match.ambiguous.front();
        outcome.refusal = about(Code::ambiguous_code, code);
        outcome.refusal.detail = listed(markets);
        return outcome;
      }
      codes = std::move(match.codes);
    }
    for (const Text& code : codes) {
      if (auto refused = code_refusal(code)) {
        outcome.refusal = *std::move(refused);
        return outcome;
      }
    }
    const Wanted wanted(codes);
    outcome.codes = std::move(codes);
    plan_list(outcome, request, wanted);
    find_data_folders(config, outcome, name_moves_and_find_purges(config, outcome, request, wanted, found));
    if (!outcome.unknown.empty()) {
      outcome.refusal = about(Code::unknown_code, listed(outcome.unknown));
      outcome.moves.clear();
      outcome.purges.clear();
      outcome.list = outcome.before;
    }
  } catch (const std::bad_alloc&) {
    outcome = MoveOutcome{};
    outcome.refusal = failure(Code::no_memory, std::make_error_code(std::errc::not_enough_memory));
  }
  return outcome;
}

namespace {

// The original copy kept before the first change, of the document as it
// stands: the bytes as read, where no change has been written since; after
// one, the document is made whole only when no copy is there yet (as after
// this session's first change there is).
platform::Result<bool> keep_original_of(const MarketConfig& config) {
  if (const auto as_read = config.document_as_read())
    return keep_original(config.folder(), *as_read, config.lock_wait());
  const Text path = original_path(config.folder());
  const auto present = platform::file_present(path);
  if (present && *present && !not_own_file(path)) return false;
  return keep_original(config.folder(), config.document_bytes(), config.lock_wait());
}

}  // namespace

void carry_out_moves(MarketConfig& config, MoveOutcome& outcome) {
  if (!outcome.refusal.ok()) return;
  if (!outcome.store) {
    try {
      if (outcome.list != config.markets_list()) {
        auto kept = keep_original_of(config);
        outcome.original_kept = kept && *kept;
        if (!kept) outcome.original_error = kept.error();
        outcome.store = config.store_markets_list(outcome.list);
      } else if (!outcome.purges.empty()) {
        outcome.store = config.confirm_unchanged();
      } else {
        outcome.store = StoreOutcome{};
      }
    } catch (const std::bad_alloc&) {
      outcome.store =
          StoreOutcome{false, failure(Code::no_memory, std::make_error_code(std::errc::not_enough_memory)), {}};
    }
  }
  if (!outcome.store->ok()) outcome.purges.clear();
}

void purge_data_folder(DataPurge& purge, const platform::RemoveProgress& progress, std::stop_token stop) {
  if (purge.refused) {
    platform::RemoveOutcome removal;
    removal.existed = true;
    removal.left = 1;
    removal.first_left = purge.folder;
    removal.first_reason = purge.refused;
    purge.removal = std::move(removal);
    return;
  }
  purge.removal = platform::directory_remove(purge.folder, progress, std::move(stop));
  settle_unseen(purge);
}

namespace {

// What a record says of a change that failed.
std::string failed_because(const Outcome& failure) {
  switch (failure.code) {
    case Code::done:
      return {};
    case Code::no_markets_entry:
      return "failed: the document has no markets list this program can edit";
    case Code::changed_meanwhile:
      return "failed: another program changed the document meanwhile";
    case Code::no_memory:
      return "failed: not enough memory";
    case Code::busy:
      return "failed: another copy of this program was writing the document";
    case Code::interrupted:
      return "failed: interrupted while waiting";
    default:
      return "failed: " + textops::cp936_to_utf8_for_display(platform::describe(failure.reason));
  }
}

}  // namespace

std::error_code record_moves(const MarketConfig& config, const MoveOutcome& outcome, const Recorder& recorder,
                             std::string action) {
  if (!outcome.store) return {};
  const StoreOutcome& store = *outcome.store;
  if (store.ok() && !store.written && outcome.purges.empty()) return {};
  ChangeRecord record = new_record(config.folder(), recorder, std::move(action));
  record.before = list_for_record(outcome.before.text());
  record.after = list_for_record(store.written ? outcome.list.text() : outcome.before.text());
  if (std::string failed = failed_because(store.failure); !failed.empty()) record.outcome = std::move(failed);
  for (const DataPurge& purge : outcome.purges) {
    if (!purge.removal) continue;
    const platform::RemoveOutcome& r = *purge.removal;
    record.purges.push_back({textops::cp936_to_utf8_for_display(platform::display_path(purge.folder)),
                             r.removed - r.folders, r.folders, r.bytes, r.left});
    if (r.left) record.outcome = "partly";
  }
  return append_record(config.folder(), recorder, record);
}

namespace {

// Whether a reset may write the original over a document that loaded so: a
// usable one, or one that is missing, empty or cut short, which is what a
// reset is for. A document that cannot be read now (held, no permission, a
// killed write not put right) is not written over unseen.
bool resettable(const Outcome& loaded) {
  switch (loaded.code) {
    case Code::done:
    case Code::no_document:
    case Code::document_empty:
    case Code::document_incomplete:
      return true;
    default:
      return false;
  }
}

}  // namespace

ResetPlan plan_reset(const MarketConfig& config, const Outcome& loaded) {
  ResetPlan plan;
  plan.document = config.bytes();
  plan.before = config.markets_list();
  const Text path = original_path(config.folder());
  KeptOriginal kept = read_kept_original(path);
  if (!kept.refusal.ok()) {
    plan.refusal = std::move(kept.refusal);
    return plan;
  }
  auto as_original = std::make_shared<MarketConfig>(config.folder());
  if (std::holds_alternative<Outcome>(as_original->load_bytes(std::move(kept.bytes)))) {
    plan.refusal = failure(Code::original_unusable, {}, path);
    return plan;
  }
  if (!resettable(loaded)) {
    plan.refusal = loaded;
    return plan;
  }
  plan.same = loaded.ok() || loaded.code == Code::document_incomplete
                  ? as_original->document_bytes() == config.document_bytes()
                  : false;
  plan.as_original = std::move(as_original);
  return plan;
}

void carry_out_reset(MarketConfig& config, ResetPlan& plan) {
  if (!plan.refusal.ok() || plan.same) return;
  try {
    plan.store = config.store_document(plan.as_original->document_bytes());
  } catch (const std::bad_alloc&) {
    plan.store = StoreOutcome{false, failure(Code::no_memory, std::make_error_code(std::errc::not_enough_memory)), {}};
  }
}

std::error_code record_reset(const MarketConfig& config, const ResetPlan& plan, const Recorder& recorder) {
  if (!plan.store) return {};
  ChangeRecord record = new_record(config.folder(), recorder, "reset");
  record.before = list_for_record(plan.before.text());
  record.after = list_for_record(plan.store->written ? plan.as_original->markets_list().text() : plan.before.text());
  if (std::string failed = failed_because(plan.store->failure); !failed.empty()) record.outcome = std::move(failed);
  return append_record(config.folder(), recorder, record);
}

platform::Result<platform::TreeSize> data_size(const HostFolder& folder, std::string_view code,
                                               const std::stop_token& stop) {
  if (!is_safe_data_folder_name(code)) return std::make_error_code(std::errc::no_such_file_or_directory);
  return platform::directory_size(folder.path(textops::text_join({kDataPath, code})), stop);
}

void for_each_listed_market(const MarketConfig& config, const std::function<void(const ListedMarket&)>& visit,
                            const MarketsList* as_if) {
  if (!config.usable()) return;
  // DATA's folders by their lookup keys: only a market whose code has the key
  // of one of them can have a folder to measure (a hundred thousand markets
  // are not each asked of the file system). The file system then says which
  // folder the code names, as it does for the purge.
  std::unordered_set<Text> keys;
  if (const auto listing = platform::directory_list(config.folder().path("\\DATA"))) {
    for (const platform::DirectoryEntry& entry : *listing) {
      if (entry.folder) keys.insert(lookup_key(entry.name));
    }
  }
  config.for_each_market(as_if ? *as_if : config.markets_list(), [&](const Market& market) {
    ListedMarket listed{market.code, market.name, market.in_use, market.hidden, std::nullopt};
    if (keys.count(lookup_key(market.code))) {
      if (auto size = data_size(config.folder(), market.code)) {
        listed.data_bytes = size->bytes;
        listed.data_unreadable = size->unreadable;
      }
    }
    visit(listed);
  });
}

}  // namespace hostcfg
