// The host terminal's folder: which one a front end works on (one policy for
// the window and the command line), and the paths under it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostcfg/outcome.h"
#include "textops/text.h"

namespace hostcfg {

inline constexpr std::string_view kMarketDocumentPath = "\\cfg\\system\\simpleconfig\\Market.xml";
inline constexpr std::string_view kStartScriptPath = "\\cfg\\system\\dzh_main\\dzhmain.ds";
inline constexpr std::string_view kDataPath = "\\DATA\\";

class HostFolder {
 public:
  HostFolder() = default;
  explicit HostFolder(textops::Text directory) : directory_(std::move(directory)) {}

  // The folder + relative path; the empty path (which opens nothing) when
  // there is no folder, so that a relative path is never taken from the root
  // instead.
  [[nodiscard]] textops::Text path(std::string_view relative) const {
    if (directory_.empty()) return {};
    return textops::text_join({directory_, relative});
  }
  [[nodiscard]] const textops::Text& directory() const { return directory_; }

 private:
  textops::Text directory_;
};

// What a front end starts from: the folder the user named (UTF-8, as given
// with --folder or picked in a dialog), if any.
struct FolderRequest {
  std::optional<std::string> named;
  // The window looks further than the command line before it gives up or
  // asks: at the folder that holds the program's own (a program unzipped one
  // folder too deep, into a folder named after its zip) and at the folder the
  // user last picked (platform/settings.h). The command line looks at
  // neither: what a script works on must not depend on where the program was
  // unzipped, nor on a user's history.
  bool window = false;
};

// The folder to work on:
//  1. the folder named, when one is (no_folder, named_folder_not_cp936 when
//     it cannot be opened);
//  2. else the program's own folder, when it holds a market document;
//  3. for the window, else the folder that holds the program's folder, when
//     it holds one;
//  4. else the current folder, when it holds one;
//  5. for the window, else the folder the user last picked, when it is still
//     there and still holds one (what is remembered is checked as a folder
//     picked is, and ignored otherwise);
//  6. else the program's own folder, whose load then fails and names the
//     folders looked in; a program installed by its package away from any
//     terminal's folder asks the user first (`ask_first`).
struct ChosenFolder {
  ChosenFolder() = default;
  // A folder in host form, to be taken as it is (a front end's tests).
  ChosenFolder(textops::Text host)  // NOLINT(google-explicit-constructor): every host folder is one
      : folder(std::move(host)), found(true), place(Place::named) {}
  // A folder whose name has no host form (UTF-8), which nothing can be read from.
  [[nodiscard]] static ChosenFolder unspellable(std::string utf8_name) {
    ChosenFolder chosen;
    chosen.unspellable_name = std::move(utf8_name);
    return chosen;
  }

  // Where the folder was found.
  enum class Place { nowhere, named, program, parent, current, remembered };

  HostFolder folder;                     // in host form; empty when it has none
  std::string unspellable_name;          // UTF-8: the folder's name, when it has no host form
  textops::Text also_looked_in;          // the current folder, looked in too, in host form
  std::string current_unspellable_name;  // UTF-8: the current folder, looked in, which has no host form
  bool ask_first = false;
  bool found = false;            // a folder named, or one that holds a market document
  Place place = Place::nowhere;  // nowhere: `folder` is the program's own, which holds none
  Outcome refusal;               // why a folder named cannot be worked on; done otherwise
  // The folder as UTF-8, as it would be named with --folder.
  [[nodiscard]] std::string utf8() const;
};
[[nodiscard]] ChosenFolder choose_folder(const FolderRequest& request);

// What choose_folder looks at: the program's own folder and the current one
// (host forms; `own` empty and `current` the reason when there is none), and
// the folder remembered (UTF-8; looked at for the window only).
struct FolderSurroundings {
  textops::Text own;
  Result<textops::Text> current;
  std::optional<std::string> remembered;
};
[[nodiscard]] ChosenFolder choose_folder(const FolderRequest& request, const FolderSurroundings& around);

// Remembers the folder the user picked in the window, for choose_folder to
// find at the next start. Not told when it cannot be: the next start then
// asks again, as it did before, and nothing else is lost.
void remember_picked_folder(const ChosenFolder& picked);

// Where the window's folder picker opens, and the terminals' folders it
// lists first (UTF-8 both): the folder the user last picked while it is
// still a folder, else the first drive_c of the user's Wine prefixes (Linux;
// hidden, so a user would not find it); and the folders under those drive_c
// that hold a market document, looked for within bounds. Empty when there is
// none of them (Windows: no Wine prefixes).
struct PickerPlaces {
  std::string start;
  std::vector<std::string> terminals;
};
[[nodiscard]] PickerPlaces picker_places();

// Whether `folder` holds a market document, as the folder of a terminal does.
// False as well when that cannot be looked at.
[[nodiscard]] bool holds_market_document(const HostFolder& folder);

// The folder the running program lies in, as UTF-8 (for starting a program
// beside it); empty when it cannot be found out.
[[nodiscard]] std::string program_folder_utf8();

}  // namespace hostcfg
