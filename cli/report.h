// What a command tells: text lines as it goes, or one JSON object at the end
// (the schema in cli/tarnwick-cli.schema.json), with warnings and errors on
// standard error either way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "textops/text.h"

namespace cli::detail {

// A JSON string literal of code page 936 text: everything beyond ASCII as
// \uXXXX escapes, so the output reads the same in any console encoding.
[[nodiscard]] std::string json_string(std::string_view cp936);
// The same of UTF-8 text; a byte that begins no UTF-8 character is U+FFFD.
[[nodiscard]] std::string json_utf8(std::string_view utf8);
// A host path as the platform writes paths, as a JSON string.
[[nodiscard]] std::string json_path(std::string_view host_path);

class Report {
 public:
  Report(const Arguments& a, Console& console) : a_(a), console_(console) {}

  [[nodiscard]] bool json() const { return a_.json; }
  void set_folder(std::string json_folder) { folder_ = std::move(json_folder); }
  // A line of the text output (none with --json).
  void line(std::string_view cp936);
  // Told on standard error as "warning: ..." (unless the text output says it
  // already: not `tell`) and listed in the JSON.
  void warn(std::string_view code, std::string_view message, bool tell = true);
  // A failure that ends nothing by itself (a purge that left entries): on
  // standard error as the message (unless not `tell`), and listed in the JSON.
  void error(std::string_view code, std::string_view message, bool tell = true);
  // A JSON object of the changes made (or, for a dry run, that would be).
  void change(std::string object) { changes_.push_back(std::move(object)); }
  // A JSON object of the markets, in document order.
  void market(std::string object) { markets_.push_back(std::move(object)); }
  // The instant-messaging switch: true when the component is not started
  // ("im on"), false when it is; nullopt when not known.
  void set_im(std::optional<bool> off) { im_ = off; }
  // A further member of the JSON object: its name and its JSON value.
  void member(std::string name, std::string value) { members_.emplace_back(std::move(name), std::move(value)); }

  // Work going on beside the command whose findings belong in the report:
  // finish() waits for it first.
  void before_finish(std::function<void()> work) { pending_ = std::move(work); }
  [[nodiscard]] bool finishing_work() const { return static_cast<bool>(pending_); }

  // Prints the JSON object (with --json) and gives `status`. `changed`:
  // whether anything was changed (would be, for a dry run or a check).
  int finish(int status, bool changed);
  // error() and then finish(status, false): a failure that ends the command.
  int fail(int status, std::string_view code, std::string_view message);

 private:
  const Arguments& a_;
  Console& console_;
  std::string folder_ = "null";
  std::vector<std::string> changes_, markets_, warnings_, errors_;
  std::optional<bool> im_;
  std::vector<std::pair<std::string, std::string>> members_;
  std::function<void()> pending_;
};

}  // namespace cli::detail
