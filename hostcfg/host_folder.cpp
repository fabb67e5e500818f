#include "hostcfg/host_folder.h"

#include "platform/files.h"
#include "textops/codepage.h"

namespace hostcfg {
namespace {

// A program that its package put where packages put programs lies in no
// terminal's folder: it asks for one.
bool installed_by_package(const textops::Text& own) {
  return !own.empty() && platform::display_path(own).starts_with("/usr/");
}

}  // namespace

ChosenFolder choose_folder(const FolderRequest& request) {
  ChosenFolder chosen;
  if (request.named) {
    auto folder = platform::host_folder_of_argument(*request.named);
    if (folder) {
      chosen.folder = HostFolder(*std::move(folder));
      chosen.found = true;
      return chosen;
    }
    const bool unspellable = folder.error() == platform::file_errc::bad_path;
    chosen.refusal = failure(unspellable ? Code::named_folder_not_cp936 : Code::no_folder, folder.error());
    chosen.refusal.subject = *request.named;
    chosen.unspellable_name = *request.named;
    return chosen;
  }
  const textops::Text own = platform::program_directory();
  if (!own.empty() && holds_market_document(HostFolder(own))) {
    chosen.folder = HostFolder(own);
    chosen.found = true;
    return chosen;
  }
  auto current = platform::host_folder_of_argument(".");
  if (current && *current != own && holds_market_document(HostFolder(*current))) {
    chosen.folder = HostFolder(*std::move(current));
    chosen.found = true;
    return chosen;
  }
  chosen.folder = HostFolder(own);
  if (own.empty()) chosen.unspellable_name = platform::program_folder_utf8();
  if (current && *current != own) chosen.also_looked_in = *current;
  chosen.ask_first = installed_by_package(own);
  // A current folder that no host path can name holds nothing this program
  // could read: that is what its load tells, beside the program's own folder.
  if (!current && current.error() == platform::file_errc::bad_path)
    chosen.current_unspellable_name = platform::current_folder_utf8();
  return chosen;
}

std::string ChosenFolder::utf8() const {
  if (!unspellable_name.empty()) return unspellable_name;
  return textops::cp936_to_utf8(platform::display_path(folder.directory())).value_or(std::string());
}

bool holds_market_document(const HostFolder& folder) {
  const auto present = platform::file_present(folder.path(kMarketDocumentPath));
  return present && *present;
}

std::string program_folder_utf8() { return platform::program_folder_utf8(); }

}  // namespace hostcfg
