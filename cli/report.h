// What a command tells: text lines as it goes, or one JSON object at the end
// (the schema in cli/tarnwick-cli.schema.json), with warnings and errors on
// standard error either way. Outcomes are told through the one table
// (messages/told.h): their exit status, JSON code and words.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "hostcfg/outcome.h"
#include "textops/text.h"

namespace cli::detail {

using Json = nlohmann::ordered_json;

// Code page 936 text as a JSON string (UTF-8; a character with no UTF-8 form
// shows as U+FFFD).
[[nodiscard]] Json json_text(std::string_view cp936);
// A host path as the platform writes paths, as a JSON string.
[[nodiscard]] Json json_path(std::string_view host_path);

// Code page 936 text made safe to print on a terminal: every control
// character (C0 and DEL) shown as \xHH, so that a name read from a file can
// neither move the cursor nor forge a line; `keep_tabs` leaves tabs that
// separate the fields of a line.
[[nodiscard]] textops::Text plain(std::string_view cp936, bool keep_tabs = false);

class Report {
 public:
  Report(const Arguments& a, Console& console) : a_(a), console_(console) {}

  [[nodiscard]] bool json() const { return a_.json; }
  void set_folder(Json folder) { folder_ = std::move(folder); }
  // A line of the text output (none with --json).
  void line(std::string_view cp936);
  // A warning: on standard error as "warning: ..." (unless the text output
  // says it already: not `tell`), and listed in the JSON. Nothing for done.
  void warn(const hostcfg::Outcome& warning, bool tell = true);
  // A failure that ends nothing by itself (a purge that left entries): on
  // standard error (unless not `tell`), and listed in the JSON.
  void error(hostcfg::Code code, std::string_view message, bool tell = true);
  // A change made (or, for a dry run, that would be).
  void change(Json object) { changes_.push_back(std::move(object)); }
  // A market, in document order.
  void market(Json object) { markets_.push_back(std::move(object)); }
  // The instant-messaging switch: true when the component is blocked ("im
  // block"), false when it is not; nullopt when not known.
  void set_im(std::optional<bool> blocked) { im_ = blocked; }
  // A further member of the JSON object.
  void member(std::string name, Json value) { members_.emplace_back(std::move(name), std::move(value)); }

  // Prints the JSON object (with --json) and gives `status`. `changed`:
  // whether anything was changed (would be, for a dry run or a check).
  int finish(int status, bool changed);
  // The outcome told (error() of its words) and then finish() with its exit
  // status: a failure that ends the command.
  int fail(const hostcfg::Outcome& failure);

 private:
  const Arguments& a_;
  Console& console_;
  Json folder_ = nullptr;
  Json changes_ = Json::array(), markets_ = Json::array(), warnings_ = Json::array(), errors_ = Json::array();
  std::optional<bool> im_;
  std::vector<std::pair<std::string, Json>> members_;
};

}  // namespace cli::detail
