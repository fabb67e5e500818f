// The host terminal's instant-messaging switch: 选择框2 ("禁止即时通讯")
// shows whether the start script leaves out the line that launches the IM
// component, and each click replaces the whole script with one of two texts.
//
// Replacing the whole script is the switch's own behaviour, and stays. What
// goes with it is kept and told: before the first change the script as it
// was is kept beside it (as the market document's original is), a reset puts
// it back, and a script that holds lines other than the terminal's own two
// (a plugin the user added) is named before those lines are replaced.
#pragma once

#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "hostcfg/change_record.h"
#include "hostcfg/host_folder.h"
#include "hostcfg/outcome.h"
#include "platform/files.h"
#include "platform/result.h"

namespace hostcfg {

inline constexpr std::string_view kImLaunchLine =
    "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');";
inline constexpr std::string_view kOneLineScript = "system::CreateChildProcess(GetExeName()+' main=$');";
inline constexpr std::string_view kTwoLineScript =
    "system::CreateChildProcess(GetExeName()+' main=$');\r\n"
    "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');";

// Whether the IM component is left out ("禁止即时通讯" checked): true unless
// the script holds the launch line (byte for byte, anywhere). A missing script
// holds no launch line. A script that is there and cannot be read (no
// permission, held by another program, a folder in its place) gives why, and
// so does a copy of old bytes that a killed rewrite left behind and that
// could not be put back; nothing else is written.
[[nodiscard]] platform::Result<bool> detect_im_switch(const HostFolder& folder, platform::LockWait wait = {});

// Writes the one-line script when `off`, the two-line script when not. What
// became of the write; after a failure the script is as it was.
[[nodiscard]] platform::WriteResult apply_im_switch(const HostFolder& folder, bool off, platform::LockWait wait = {});

// The lines of `script` that replacing it with `replacement` loses and that
// are not the terminal's own: each line of `script` (what lies between line
// ends; a CR before the LF is no part of it) that is neither a line of
// `replacement` nor one of the two lines of the terminal's texts, in order,
// each once. Blank lines, and lines of spaces and tabs, are none.
// lines_lost("a\r\n" + kTwoLineScript, kOneLineScript) is {"a"}: the launch
// line goes too, which is what the switch is for.
[[nodiscard]] std::vector<textops::Text> lines_lost(std::string_view script, std::string_view replacement);

// A switch of the script, planned on the script as it was read.
struct ImPlan {
  bool block = true;    // the state asked for: 禁止即时通讯 checked
  bool blocked = true;  // the state the script gives (detect_im_switch)
  // The script as read (its bytes and stamp); none when there is no script.
  std::optional<platform::GuardedRead> read;
  // What writing the text for `block` drops that is not the terminal's own
  // (lines_lost): told before the script is replaced.
  std::vector<textops::Text> lost;

  // Whether the switch changes the state the script gives. A script in the
  // state asked for is left as it is, whatever else it holds.
  [[nodiscard]] bool changes() const { return block != blocked; }
  [[nodiscard]] std::string_view text() const { return block ? kOneLineScript : kTwoLineScript; }
};

// Reads the script for a switch to `block`; why it cannot be read, as
// detect_im_switch says.
[[nodiscard]] platform::Result<ImPlan> plan_im_switch(const HostFolder& folder, bool block,
                                                      platform::LockWait wait = {});

// Writes the plan's text over the script, and only over the bytes the plan
// read (file_errc::changed when another program wrote the script since: it
// may hold lines the plan did not name); a script there was none of is made.
[[nodiscard]] platform::WriteResult apply_im_switch(const HostFolder& folder, const ImPlan& plan,
                                                    platform::LockWait wait = {});

// The instant-messaging state of a script as a record says it: "block",
// "allow", or "unknown" for a script that could not be read.
[[nodiscard]] std::string im_state_for_record(std::optional<bool> blocked);

// Records a switch of the script (`plan`: as read; `written`: what became of
// the write) in the log, with the state before and after and the lines it
// dropped; the error of the record.
[[nodiscard]] std::error_code record_im_switch(const HostFolder& folder, const ImPlan& plan,
                                               const platform::WriteResult& written, const Recorder& recorder);
// The same of a switch made without reading the script first (it could not be read).
[[nodiscard]] std::error_code record_im_switch(const HostFolder& folder, bool off, const platform::WriteResult& written,
                                               const Recorder& recorder);

// Putting the start script's original copy back (reset): the copy read, and
// written over the script when they differ.
struct ScriptReset {
  // Why nothing is put back: no_original (there is no copy: the program never
  // changed the script, or the copy was removed), original_unreadable (`path`:
  // the copy), script_unreadable (the script is there and cannot be read, and
  // is not written over unseen).
  Outcome refusal;
  bool same = false;                          // the script holds the original's bytes already
  textops::Bytes original;                    // the copy's bytes
  std::optional<platform::GuardedRead> read;  // the script now; none when it is missing
  std::optional<bool> blocked_before;         // the state the script gives now (none: no script)
  bool blocked_after = true;                  // the state the original gives
  // What putting the original back loses that is neither the original's nor
  // the terminal's own (lines_lost): lines added to the script since.
  std::vector<textops::Text> lost;

  [[nodiscard]] bool changes() const { return refusal.ok() && !same; }
};
[[nodiscard]] ScriptReset plan_script_reset(const HostFolder& folder, platform::LockWait wait = {});
// Writes the original over the script, only over the bytes the plan read (or
// where there is still none).
[[nodiscard]] platform::WriteResult carry_out_script_reset(const HostFolder& folder, const ScriptReset& plan,
                                                           platform::LockWait wait = {});
[[nodiscard]] std::error_code record_script_reset(const HostFolder& folder, const ScriptReset& plan,
                                                  const platform::WriteResult& written, const Recorder& recorder);

}  // namespace hostcfg
