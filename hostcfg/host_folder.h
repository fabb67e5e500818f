// The host terminal's folder: the program directory and the paths under it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "textops/text.h"

namespace hostcfg {

inline constexpr std::string_view kMarketDocumentPath = "\\cfg\\system\\simpleconfig\\Market.xml";
inline constexpr std::string_view kStartScriptPath = "\\cfg\\system\\dzh_main\\dzhmain.ds";
inline constexpr std::string_view kDataPath = "\\DATA\\";

class HostFolder {
 public:
  explicit HostFolder(textops::Text program_directory) : directory_(std::move(program_directory)) {}

  // program directory + relative path; the empty path (which opens nothing)
  // when the program directory could not be determined, so that a relative
  // path is never taken from the root instead.
  [[nodiscard]] textops::Text path(std::string_view relative) const {
    if (directory_.empty()) return {};
    return textops::text_join({directory_, relative});
  }
  [[nodiscard]] const textops::Text& directory() const { return directory_; }

 private:
  textops::Text directory_;
};

// The terminal folder a program works on, in host form: the folder named by
// `argument` (UTF-8, as given with --folder or picked in a dialog), or the
// folder holding the program when there is none (the empty text when that
// cannot be found out, which opens nothing). The error is why the folder named
// cannot be used: ENOENT or not_a_directory when it names no folder,
// file_errc::bad_path when its name has no host form.
[[nodiscard]] platform::Result<textops::Text> terminal_folder(const std::optional<std::string>& argument);

// Whether `folder` holds a market document, as the folder of a terminal does.
// False as well when that cannot be looked at.
[[nodiscard]] bool holds_market_document(const HostFolder& folder);

}  // namespace hostcfg
