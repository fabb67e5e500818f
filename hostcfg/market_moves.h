// Moving a market between the two lists, without any window: a trim takes its
// code out of the markets list, a restore adds it, and the document is written
// at once. The purge of a trimmed market's data folder is the caller's to do,
// when and on which thread it likes, with the folder the outcome names.
#pragma once

#include <optional>
#include <string_view>

#include "hostcfg/market_document.h"
#include "textops/text.h"

namespace hostcfg {

// The market code of a list row: the second piece of the row cut at its 100
// spaces, when it has exactly two pieces; nullopt for any other row.
[[nodiscard]] std::optional<std::string_view> code_of_row(std::string_view row);

// Whether `code` may name a folder to purge under DATA: a single plain name of
// valid code page 936 text that no platform resolves to DATA itself, to a
// parent, to another folder or to a device.
[[nodiscard]] bool is_safe_data_folder_name(std::string_view code);

struct MoveOutcome {
  StoreOutcome store;
  // For a trim: DATA\<code> under the host folder, to purge when the user
  // asked for it and the store was written; empty when the code names no
  // folder of its own.
  textops::Text data_folder;
};

// Takes every whole occurrence of `code` out of the markets list and writes
// the document.
[[nodiscard]] MoveOutcome trim(MarketConfig& config, std::string_view code);
// Appends `code` to the markets list and writes the document.
[[nodiscard]] MoveOutcome restore(MarketConfig& config, std::string_view code);

}  // namespace hostcfg
