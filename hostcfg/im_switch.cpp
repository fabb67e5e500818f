#include "hostcfg/im_switch.h"

#include <algorithm>

#include "platform/files.h"
#include "textops/codepage.h"

namespace hostcfg {
namespace {

using textops::Text;

// The script read under the writers' lock, as detection reads it: none when
// there is no script, why when it cannot be read.
platform::Result<std::optional<platform::GuardedRead>> read_script(const HostFolder& folder, platform::LockWait wait) {
  platform::Step failed = platform::Step::none;
  auto read = platform::file_read_guarded(folder.path(kStartScriptPath), std::move(wait), &failed);
  if (read) return std::optional<platform::GuardedRead>(*std::move(read));
  // A killed rewrite's old bytes that could not be put back are no absence.
  if (failed != platform::Step::recover && platform::failure_kind(read.error()) == platform::FailureKind::missing)
    return std::optional<platform::GuardedRead>();
  return read.error();
}

bool blocked_by(std::string_view bytes) {
  return textops::text_find(textops::bytes_to_text(bytes), kImLaunchLine) <= 0;
}

// Each line of `text`, without its line end.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    visit(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

bool blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

platform::WriteResult write_over(const HostFolder& folder, std::string_view text,
                                 const std::optional<platform::GuardedRead>& read, platform::LockWait wait) {
  const std::string_view pieces[] = {text};
  if (!read) return platform::file_write_all(folder.path(kStartScriptPath), pieces, nullptr, nullptr, std::move(wait));
  const std::string_view was[] = {read->bytes};
  const platform::ExpectedContent expected{was, read->stamp};
  return platform::file_write_all(folder.path(kStartScriptPath), pieces, &expected, nullptr, std::move(wait));
}

std::string failed_because(const platform::WriteResult& written) {
  return "failed: " + textops::cp936_to_utf8_for_display(platform::describe(written.error));
}

std::vector<std::string> for_record(const std::vector<Text>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const Text& line : lines) out.push_back(textops::cp936_to_utf8_for_display(line));
  return out;
}

}  // namespace

platform::Result<bool> detect_im_switch(const HostFolder& folder, platform::LockWait wait) {
  auto read = read_script(folder, std::move(wait));
  if (!read) return read.error();
  return !*read || blocked_by((*read)->bytes);
}

platform::WriteResult apply_im_switch(const HostFolder& folder, bool off, platform::LockWait wait) {
  return write_over(folder, off ? kOneLineScript : kTwoLineScript, std::nullopt, std::move(wait));
}

std::vector<Text> lines_lost(std::string_view script, std::string_view replacement) {
  std::vector<std::string_view> kept{kOneLineScript, kImLaunchLine};
  for_each_line(replacement, [&](std::string_view line) { kept.push_back(line); });
  std::vector<Text> lost;
  for_each_line(script, [&](std::string_view line) {
    if (blank(line) || std::find(kept.begin(), kept.end(), line) != kept.end()) return;
    if (std::find(lost.begin(), lost.end(), line) == lost.end()) lost.emplace_back(line);
  });
  return lost;
}

platform::Result<ImPlan> plan_im_switch(const HostFolder& folder, bool block, platform::LockWait wait) {
  auto read = read_script(folder, std::move(wait));
  if (!read) return read.error();
  ImPlan plan;
  plan.block = block;
  plan.read = *std::move(read);
  if (plan.read) {
    plan.blocked = blocked_by(plan.read->bytes);
    plan.lost = lines_lost(plan.read->bytes, plan.text());
  }
  return plan;
}

platform::WriteResult apply_im_switch(const HostFolder& folder, const ImPlan& plan, platform::LockWait wait) {
  return write_over(folder, plan.text(), plan.read, std::move(wait));
}

std::string im_state_for_record(std::optional<bool> blocked) {
  if (!blocked) return "unknown";
  return *blocked ? "block" : "allow";
}

std::error_code record_im_switch(const HostFolder& folder, const ImPlan& plan, const platform::WriteResult& written,
                                 const Recorder& recorder) {
  ChangeRecord record = new_record(folder, recorder, plan.block ? "im block" : "im allow");
  record.im_before = im_state_for_record(plan.blocked);
  record.im_after = im_state_for_record(written.ok() ? plan.block : plan.blocked);
  if (written.ok()) {
    record.dropped = for_record(plan.lost);
  } else {
    record.outcome = failed_because(written);
  }
  return append_record(folder, recorder, record);
}

std::error_code record_im_switch(const HostFolder& folder, bool off, const platform::WriteResult& written,
                                 const Recorder& recorder) {
  ChangeRecord record = new_record(folder, recorder, off ? "im block" : "im allow");
  record.im_before = im_state_for_record(std::nullopt);
  record.im_after = im_state_for_record(written.ok() ? std::optional<bool>(off) : std::nullopt);
  if (!written.ok()) record.outcome = failed_because(written);
  return append_record(folder, recorder, record);
}

ScriptReset plan_script_reset(const HostFolder& folder, platform::LockWait wait) {
  ScriptReset plan;
  KeptOriginal kept = read_kept_original(script_original_path(folder));
  if (!kept.refusal.ok()) {
    plan.refusal = std::move(kept.refusal);
    return plan;
  }
  plan.original = std::move(kept.bytes);
  plan.blocked_after = blocked_by(plan.original);
  auto read = read_script(folder, std::move(wait));
  if (!read) {
    plan.refusal = failure(Code::script_unreadable, read.error(), folder.path(kStartScriptPath));
    return plan;
  }
  plan.read = *std::move(read);
  if (plan.read) {
    plan.same = plan.read->bytes == plan.original;
    plan.blocked_before = blocked_by(plan.read->bytes);
    plan.lost = lines_lost(plan.read->bytes, plan.original);
  }
  return plan;
}

platform::WriteResult carry_out_script_reset(const HostFolder& folder, const ScriptReset& plan,
                                             platform::LockWait wait) {
  return write_over(folder, plan.original, plan.read, std::move(wait));
}

std::error_code record_script_reset(const HostFolder& folder, const ScriptReset& plan,
                                    const platform::WriteResult& written, const Recorder& recorder) {
  ChangeRecord record = new_record(folder, recorder, "reset");
  // No script at all starts no component: the state detection gives it.
  const bool before = plan.blocked_before.value_or(true);
  record.im_before = im_state_for_record(before);
  record.im_after = im_state_for_record(written.ok() ? plan.blocked_after : before);
  if (written.ok()) {
    record.dropped = for_record(plan.lost);
  } else {
    record.outcome = failed_because(written);
  }
  return append_record(folder, recorder, record);
}

}  // namespace hostcfg
