#include "hostcfg/host_folder.h"

#include "platform/files.h"
#include "platform/settings.h"
#include "platform/wine_places.h"
#include "textops/codepage.h"

namespace hostcfg {
namespace {

// A program that its package put where packages put programs lies in no
// terminal's folder: it asks for one.
bool installed_by_package(const textops::Text& own) {
  return !own.empty() && platform::display_path(own).starts_with("/usr/");
}

ChosenFolder found_in(textops::Text folder, ChosenFolder::Place place) {
  ChosenFolder chosen;
  chosen.folder = HostFolder(std::move(folder));
  chosen.found = true;
  chosen.place = place;
  return chosen;
}

ChosenFolder named_folder(const std::string& named) {
  auto folder = platform::host_folder_of_argument(named);
  if (folder) return found_in(*std::move(folder), ChosenFolder::Place::named);
  ChosenFolder chosen;
  const bool unspellable = folder.error() == platform::file_errc::bad_path;
  chosen.refusal = failure(unspellable ? Code::named_folder_not_cp936 : Code::no_folder, folder.error());
  chosen.refusal.subject = named;
  chosen.unspellable_name = named;
  return chosen;
}

// The folder remembered, in host form, when it is still a terminal's: as a
// folder picked, it must name a folder this program can open, holding a
// market document.
std::optional<textops::Text> remembered_terminal(const std::optional<std::string>& remembered) {
  if (!remembered) return std::nullopt;
  auto folder = platform::host_folder_of_argument(*remembered);
  if (!folder || !holds_market_document(HostFolder(*folder))) return std::nullopt;
  return *std::move(folder);
}

}  // namespace

ChosenFolder choose_folder(const FolderRequest& request) {
  if (request.named) return named_folder(*request.named);
  return choose_folder(request, {platform::program_directory(), platform::host_folder_of_argument("."),
                                 request.window ? platform::remembered_folder() : std::nullopt});
}

ChosenFolder choose_folder(const FolderRequest& request, const FolderSurroundings& around) {
  using Place = ChosenFolder::Place;
  if (request.named) return named_folder(*request.named);
  const textops::Text& own = around.own;
  if (!own.empty() && holds_market_document(HostFolder(own))) return found_in(own, Place::program);
  if (request.window && !own.empty()) {
    // The parent of a drive's root folder ("C:") is none.
    const textops::Text parent = platform::detail::directory_of(own);
    if (!parent.empty() && holds_market_document(HostFolder(parent))) return found_in(parent, Place::parent);
  }
  const auto& current = around.current;
  if (current && *current != own && holds_market_document(HostFolder(*current)))
    return found_in(*current, Place::current);
  if (request.window) {
    if (auto remembered = remembered_terminal(around.remembered))
      return found_in(*std::move(remembered), Place::remembered);
  }
  ChosenFolder chosen;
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

void remember_picked_folder(const ChosenFolder& picked) {
  const std::string utf8 = picked.utf8();
  if (utf8.empty()) return;
  // Unwritable (a read-only home, a full disk): the next start asks again,
  // which is all that is lost, and nothing the user needs to be told now.
  (void)platform::remember_folder(utf8);
}

PickerPlaces picker_places() {
  PickerPlaces places;
  const std::vector<std::string> drives = platform::wine_drive_folders();
  if (auto remembered = platform::remembered_folder(); remembered && platform::host_folder_of_argument(*remembered))
    places.start = *std::move(remembered);
  else if (!drives.empty())
    places.start = drives.front();
  // kMarketDocumentPath as the folders of Linux name it.
  constexpr std::string_view kDocument = "cfg/system/simpleconfig/Market.xml";
  constexpr std::size_t kMostListed = 16;
  // The look runs while the user waits for the picker: the prefixes share
  // one budget of entries read.
  platform::LookBounds bounds;
  if (!drives.empty()) bounds.entries /= drives.size();
  for (const std::string& drive : drives) {
    for (std::string& found : platform::folders_holding(drive, kDocument, bounds)) {
      if (places.terminals.size() < kMostListed) places.terminals.push_back(std::move(found));
    }
  }
  return places;
}

std::string ChosenFolder::utf8() const {
  if (!unspellable_name.empty()) return unspellable_name;
  return textops::cp936_to_utf8(platform::display_path(folder.directory())).value_or(std::string());
}

bool holds_market_document(const HostFolder& folder) {
  // Another copy of this program replacing it at this moment leaves the
  // folder a terminal's all the same.
  const auto present = platform::file_present_or_replaced(folder.path(kMarketDocumentPath));
  return present && *present;
}

std::string program_folder_utf8() { return platform::program_folder_utf8(); }

}  // namespace hostcfg
