// The use cases, one set for the window and the command line: plan a trim, a
// restore or an ensure over a set of codes, with or without the purge of the
// data folders of the markets it leaves trimmed; carry the plan out, which
// writes the document at once; then run each purge where the caller likes (the
// window on its worker thread, the command line inline) with purge_data_folder.
// One outcome says what was trimmed, restored, written and purged, and how.
// And the listing of every market with the size of its data.
//
// The purge guards the markets in use: a data folder is purged only when its
// market is left trimmed, its code names a folder of its own, the folder is
// there, and it is not the folder of a market in use under another name. The
// terminal is a Windows program (under Windows or Wine): it takes DATA\sh and
// DATA\SH. for DATA\SH wherever no folder has the very name, and a market in
// use may reach a folder through a link. Names only pick the folders to look
// at: the objects the file system gives for them decide, and a folder of a
// market in use that has no folder of its very name is the one the terminal
// would find.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <system_error>
#include <vector>

#include "hostcfg/change_record.h"
#include "hostcfg/market_document.h"
#include "hostcfg/markets_list.h"
#include "hostcfg/outcome.h"
#include "platform/files.h"
#include "textops/text.h"

namespace hostcfg {

// Why `code` cannot be moved: a code that cannot stand in the markets list
// as one whole code (empty, holding a separator byte, even as the second
// byte of a character, holding "<", ">" or "&", or ending inside a
// double-byte character) is refused (unwritable_code), since writing it
// would change other codes or end the entry early; nullopt for a code that
// can.
[[nodiscard]] std::optional<Outcome> code_refusal(std::string_view code);

// Whether `code` may name a folder to purge under DATA: a single plain name of
// valid code page 936 text that no platform resolves to DATA itself, to a
// parent, to another folder or to a device.
[[nodiscard]] bool is_safe_data_folder_name(std::string_view code);

// What to change: the codes are code page 936 text, and a code named twice
// counts once. A trim takes a code out of the markets list with every whole
// occurrence and tidies the list; a restore appends it and tidies the list;
// each move is made on the list the moves before it left, as the window makes
// them one after another.
struct MoveRequest {
  enum class Kind {
    trim,     // each code in use is trimmed
    restore,  // each code not in use is restored
    ensure,   // afterwards exactly these codes are in use: every other code is trimmed, each one missing restored
  };
  Kind kind = Kind::trim;
  std::vector<textops::Text> codes;
  // Trim and ensure: purge the data folders of the markets that end up
  // trimmed (a trim: the codes named; an ensure: every market of the
  // document but those named).
  bool purge = false;
  // The codes as the document gives them (a window's rows); else a code in
  // another letter case names the one market whose code it is but for the
  // case (match_codes).
  bool exact = false;
};

// One market moved from one list to the other.
struct Move {
  bool trim = true;  // else a restore
  textops::Text code;
  std::string_view name;  // its display name in the document as read; empty when no section has the code
};

// The purge of one market's data folder.
struct DataPurge {
  textops::Text code;
  textops::Text folder;  // DATA\<code> under the host folder
  // Why it is not to be done at all, known from the plan: in_use_folder
  // (`in_use_code` is the market in use whose folder it is), or why DATA or
  // the folder could not be looked at (never taken for an absence).
  std::error_code refused;
  textops::Text in_use_code;
  // What purge_data_folder did, or (`tried`, a dry run) what it would do, found
  // by the purge's own walk with nothing removed; a refused or failed purge
  // leaves at least one entry, the first of them named with its reason.
  std::optional<platform::RemoveOutcome> removal;
  bool tried = false;

  // Whether it was carried out and left nothing.
  [[nodiscard]] bool complete() const { return removal && removal->left == 0; }
};

struct MoveOutcome {
  // Why the request is not made at all (unknown_code, ambiguous_code,
  // unwritable_code, no_memory): nothing is planned then.
  Outcome refusal;
  std::vector<textops::Text> codes;                // the codes asked for, as the document spells them
  MarketsList before;                              // the markets list the plan started from
  std::vector<Move> moves;                         // in the order they are made
  std::vector<textops::Text> unknown;              // codes named that no market section of the document has
  std::vector<DataPurge> purges;                   // the data folders to purge, each once
  MarketsList list;                                // the markets list after the moves
  std::shared_ptr<const textops::Bytes> document;  // what the moves' names point into
  // nullopt while only planned; else what became of the document (for a dry
  // run, what check_moves found of whether it could be written). The purges
  // run only after a store that did not fail; after any other there are none.
  std::optional<StoreOutcome> store;
  // Before the write: whether the original copy of the document was kept now
  // (carry_out), or why it could not be (the write goes ahead all the same).
  bool original_kept = false;
  std::error_code original_error;

  [[nodiscard]] bool changes_anything() const { return !moves.empty() || !purges.empty(); }
};

// The codes a user named, as the document spells them: a code no section has
// in that very spelling names the one market whose code is the same but for
// letter case (as text_fold_case folds it), when exactly one has it so; a
// code that several markets have so is ambiguous, and a code none has stays
// as it was named (plan_moves then finds it unknown).
struct CodeMatch {
  std::vector<textops::Text> codes;
  std::vector<std::pair<textops::Text, std::vector<textops::Text>>> ambiguous;  // as named, and the codes it could be
};
[[nodiscard]] CodeMatch match_codes(const MarketConfig& config, const std::vector<textops::Text>& named);

// The moves and purges `request` makes on the document `config` holds,
// without changing anything. A purge that will be refused is planned with its
// reason. A code that names no market, names several, or cannot be moved
// gives the refusal and no moves; so does memory running out.
[[nodiscard]] MoveOutcome plan_moves(const MarketConfig& config, const MoveRequest& request);

// What carrying the plan out would meet, tried without changing anything (a
// dry run): the document's write (its folder there, the writers' lock within
// `wait`, the file writable as a write holds it) when the list changes, told
// in `store` as a failed write would be; and each purge by its own walk with
// nothing removed, so that what it would leave is known by name and reason.
void check_moves(const MarketConfig& config, MoveOutcome& outcome, platform::LockWait wait);

// Writes the planned list into the document (StoreOutcome), unless it is the
// list the document holds already (before the first write in the folder, the
// document as it stands is kept as its original copy, keep_original): then `unchanged` when the file still holds
// the document (looked at only when a purge is planned, so that a folder is
// never purged on the strength of a document another program has changed
// since). The purges stay in `outcome` to be run after `written` and
// `unchanged`; they are dropped after any other outcome.
void carry_out_moves(MarketConfig& config, MoveOutcome& outcome);

// What purge_data_folder would do now, found by the purge's own walk with
// nothing removed (`tried` set): a dry run's purge (session_checks.cpp).
void try_purge(DataPurge& purge, std::stop_token stop = {});
// After a purge or its trial: a folder that could not be looked at is no
// folder that was not there: it stays, counted and named with why.
void settle_unseen(DataPurge& purge);

// Removes the folder of `purge` (the refused one not at all) and records what
// it did in purge.removal. `progress` and `stop` as directory_remove takes
// them. Any thread.
void purge_data_folder(DataPurge& purge, const platform::RemoveProgress& progress = {}, std::stop_token stop = {});

// Records a carried-out plan in the log (append_record): what was asked
// (`action`), the markets list before and after, the purges and the outcome,
// failures included. Nothing for a plan that wrote nothing and purged nothing.
// The error of the record; the change stands all the same.
std::error_code record_moves(const MarketConfig& config, const MoveOutcome& outcome, const Recorder& recorder,
                             std::string action);

// Putting the original copy back (reset): the original read and looked at,
// then written over the document when it differs. A reset is what repairs a
// document that is missing, empty or cut short: those are written over too.
struct ResetPlan {
  // Why nothing is put back: no_original (there is no copy: the program never
  // changed this folder, or the copy was removed), original_unreadable,
  // original_unusable (it holds no usable document, and is never written over
  // one); or the document's own load failure when it cannot be read now.
  Outcome refusal;
  bool same = false;  // the document holds exactly the original's bytes already
  // The original as a document, for what it holds (its markets).
  std::shared_ptr<MarketConfig> as_original;
  MarketsList before;  // the markets list now
  // What `before` points into: the write loads the document again, which
  // lets go of the bytes read.
  std::shared_ptr<const textops::Bytes> document;
  std::optional<StoreOutcome> store;  // after carry_out_reset, or a dry run's check_reset that found it could not be
};
// `loaded`: what loading `config` gave (done, or why the document is unusable).
[[nodiscard]] ResetPlan plan_reset(const MarketConfig& config, const Outcome& loaded);
// A dry run: whether the document could be written, as check_moves tries it.
void check_reset(const MarketConfig& config, ResetPlan& plan, platform::LockWait wait);
// Writes the original over the document (MarketConfig::store_document) when
// the plan allows it and it differs; then records it.
void carry_out_reset(MarketConfig& config, ResetPlan& plan);
std::error_code record_reset(const MarketConfig& config, const ResetPlan& plan, const Recorder& recorder);

// One market of the listing.
struct ListedMarket {
  std::string_view code;
  std::string_view name;
  bool in_use = false;
  bool hidden = false;
  std::optional<std::uint64_t>
      data_bytes;                     // the size of the files in DATA\<code>; nullopt when there is no such folder
  std::uint64_t data_unreadable = 0;  // folders there that could not be read: data_bytes is then a floor
};

// The size of the data folder a purge of `code` would remove (DATA\<code> in
// `folder`), with the folders there it could not read (TreeSize::unreadable):
// ENOENT when there is none, or when the code names no folder of its own;
// operation_canceled when `stop` ended the walk. Any thread.
[[nodiscard]] platform::Result<platform::TreeSize> data_size(const HostFolder& folder, std::string_view code,
                                                             const std::stop_token& stop = {});

// Every market of the document `config` holds, in document order, with the
// size of its data folder: DATA is listed once, and only the folders there
// are measured. Nothing when the document is unusable. With `as_if`, each is
// in use or not as that markets list says (a planned change).
void for_each_listed_market(const MarketConfig& config, const std::function<void(const ListedMarket&)>& visit,
                            const MarketsList* as_if = nullptr);

}  // namespace hostcfg
