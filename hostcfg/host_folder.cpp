/*
 * Chooses the folder to work on, the program's own when no argument is given, and tests a folder
 * for a market document, taking a failed lookup as no.
 */
#include "hostcfg/host_folder.h"

#include "platform/files.h"

namespace hostcfg {

platform::Result<textops::Text> terminal_folder(const std::optional<std::string>& argument) {
  if (!argument) return platform::program_directory();
  return platform::host_folder_of_argument(*argument);
}

bool holds_market_document(const HostFolder& folder) {
  const auto present = platform::file_present(folder.path(kMarketDocumentPath));
  return present && *present;
}

}  // namespace hostcfg
