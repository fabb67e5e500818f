// Every text a user reads, composed in one place: code page 936 bytes, as the
// controls take them. A failure message says in one sentence what happened
// and in one what to do.
#pragma once

#include <cstdint>
#include <string_view>
#include <system_error>

#include "hostcfg/market_document.h"
#include "textops/files.h"
#include "textops/text.h"

namespace app::messages {

inline constexpr std::string_view kCaption = "Tarnwick";

[[nodiscard]] std::string_view failure_caption();
// The caption while a program started from the terminal's folder runs.
[[nodiscard]] std::string_view terminal_running_caption();
// While DATA\<code> is purged; `closing` once the user asked to close.
[[nodiscard]] textops::Text purge_caption(std::string_view code, std::uint64_t removed, bool closing);

// The market document could not be written; the move was undone.
[[nodiscard]] textops::Text document_not_written(std::error_code error);
// Another program changed the document; nothing was written, the lists show it anew.
[[nodiscard]] textops::Text document_changed();
// The document is gone or no longer usable; nothing was written.
[[nodiscard]] textops::Text document_gone();
// The document has no markets list this program can edit; the move was undone.
[[nodiscard]] textops::Text no_markets_entry();
// A killed rewrite left the document's old bytes, which could not be put back.
[[nodiscard]] textops::Text document_not_recovered(std::error_code error);
// The start script could not be written; 禁止即时通讯 went back.
[[nodiscard]] textops::Text script_not_written(std::error_code error);
// The purge of DATA\<code> left entries. `host_folder` shortens the path shown.
[[nodiscard]] textops::Text purge_left(std::string_view code, const textops::RemoveOutcome& outcome,
                                       std::string_view host_folder);
// A program started from the terminal's folder is running (`program`: its file name).
[[nodiscard]] textops::Text terminal_running(std::string_view program);

// Start-up failures, in Chinese and English.
[[nodiscard]] std::string_view no_display();
[[nodiscard]] std::string_view window_not_created();

// 12,345
[[nodiscard]] textops::Text count_with_separators(std::uint64_t n);

}  // namespace app::messages
