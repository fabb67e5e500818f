// The host terminal's folder: the program directory and the paths under it.
#pragma once

#include <string_view>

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

}  // namespace hostcfg
