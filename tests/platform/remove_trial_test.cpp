// directory_remove_trial against the real purge, fixture by fixture: the trial
// changes nothing in the tree, and its outcome is the purge's, field by field.
#include "platform/remove_trial.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <stop_token>

#include "support/host_fixture.h"

namespace platform::trial {

// Writes the outcome as key=value words parted by single spaces. outcome_of_text splits at
// whitespace and looks the keys up by name, so a key renamed here must be renamed there, and no
// value may hold a space.
std::string outcome_text(const RemoveOutcome& out) {
  std::ostringstream line;
  line << "existed=" << out.existed << " gone=" << out.gone << " removed=" << out.removed << " folders=" << out.folders
       << " bytes=" << out.bytes << " left=" << out.left << " first_left=";
  // Hex keeps a name with spaces or equals signs in one word. The unsigned char matters: a byte
  // such as 0xE8 must shift to 14, not to a negative index.
  for (unsigned char c : out.first_left) line << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
  line << " reason=";
  // A code of value 0 writes nothing after "reason=", which reads back as no reason.
  if (out.first_reason) line << out.first_reason.category().name() << ":" << out.first_reason.value();
  return line.str();
}

// Reads the words back in whatever order they come. A field that is absent reads as an empty
// string, so an empty text gives false flags, zero counts and no reason instead of an exception.
RemoveOutcome outcome_of_text(std::string_view text) {
  std::map<std::string, std::string> fields;
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
  }
  RemoveOutcome out;
  out.existed = fields["existed"] == "1";
  out.gone = fields["gone"] == "1";
  // The leading "0" lets std::stoull take an empty field as 0, where it would otherwise throw;
  // "12" becomes "012", still 12 in base ten.
  out.removed = std::stoull("0" + fields["removed"]);
  out.folders = std::stoull("0" + fields["folders"]);
  out.bytes = std::stoull("0" + fields["bytes"]);
  out.left = std::stoull("0" + fields["left"]);
  const std::string& hex = fields["first_left"];
  // Takes two digits at a time, so "6162" gives "ab"; an odd digit at the end is passed over.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.first_left += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  const std::string& reason = fields["reason"];
  // Splits at the last colon: "generic:13" gives the category "generic" and the value 13.
  const std::size_t colon = reason.rfind(':');
  if (colon != std::string::npos) {
    const std::string category = reason.substr(0, colon);
    const int value = std::stoi(reason.substr(colon + 1));
    // Error codes are equal only when they share the same category object, so the name is mapped
    // back to that object. A name that is none of these three leaves the reason empty.
    if (category == std::generic_category().name()) out.first_reason = {value, std::generic_category()};
    if (category == std::system_category().name()) out.first_reason = {value, std::system_category()};
    if (category == file_category().name()) out.first_reason = {value, file_category()};
  }
  return out;
}

// A fixture as a failure names it.
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.name; }

namespace {

using testing_support::write_bytes;

// A data folder of files and folders, an empty one among them, beside
// another market's.
void plain_tree(const fs::path& folder) {
  write_bytes(folder / "DATA/SH/quotes.dat", "0123");
  // The sizes differ on purpose of the count: 4, 1000 and 0 bytes make 1004 in three files below
  // DATA/SH.
  write_bytes(folder / "DATA/SH/day/000001.day", std::string(1000, 'd'));
  write_bytes(folder / "DATA/SH/day/deeper/empty.dat", "");
  fs::create_directories(folder / "DATA/SH/nothing/inside");
  write_bytes(folder / "DATA/SZ/keep.dat", "k");
}

// A link to a folder, or nothing with why not (Wine makes none).
std::string link_folder(const fs::path& target, const fs::path& link) {
  // The error overload keeps a refused link from throwing; the text returned goes to skipping(),
  // where an empty one means the fixture runs.
  std::error_code error;
  fs::create_directory_symlink(target, link, error);
  return error ? "no link to a folder can be made here: " + describe(error) : "";
}

std::vector<Fixture> portable_fixtures() {
  const std::error_code none;
  auto refused = make_error_code(file_errc::refused_path);
  return {
      {"PlainTree",
       [](const fs::path& f) {
         plain_tree(f);
         return Made{};
       },
       true, none},
      {"DotNamedFileAndFolderInside",
       [](const fs::path& f) {
         plain_tree(f);
         write_bytes(f / "DATA/SH/.lock", "l");
         write_bytes(f / "DATA/SH/day/.cache/index", "i");
         return Made{};
       },
       false, make_error_code(file_errc::dot_name)},
      {"MissingFolder",
       [](const fs::path& f) {
         fs::create_directories(f / "DATA");
         return Made{};
       },
       false, std::make_error_code(std::errc::no_such_file_or_directory)},
      {"FileInTheFolderPlace",
       [](const fs::path& f) {
         write_bytes(f / "DATA/SH", "not a folder");
         return Made{};
       },
       false, std::make_error_code(std::errc::not_a_directory)},
      {"LinkInsideToAFolderOutside",
       [](const fs::path& f) {
         plain_tree(f);
         write_bytes(f / "outside/precious.dat", "p");
         return skipping(link_folder(f / "outside", f / "DATA/SH/day/escape"));
       },
       true, none},
      {"LinkToAFolderInTheFolderPlace",
       [](const fs::path& f) {
         write_bytes(f / "outside/precious.dat", "p");
         fs::create_directories(f / "DATA");
         return skipping(link_folder(f / "outside", f / "DATA/SH"));
       },
       true, none},
      {"StoppedBeforeItBegins",
       [](const fs::path& f) {
         plain_tree(f);
         Made made;
         made.stopped = true;
         return made;
       },
       false, std::make_error_code(std::errc::operation_canceled)},
      {"DotDotName",
       [](const fs::path& f) {
         plain_tree(f);
         Made made;
         // This resolves to DATA, the parent that also holds SZ, and the row expects it to be
         // refused.
         made.relative = "DATA\\SH\\..";
         return made;
       },
       false, refused},
      {"DotName",
       [](const fs::path& f) {
         plain_tree(f);
         Made made;
         made.relative = "DATA\\.";
         return made;
       },
       false, refused},
      {"BareDrive",
       [](const fs::path&) {
         Made made;
         // Leading blanks and a bare drive root. With `absolute` set, both walks get this text as
         // it stands, not placed below the test's folder, so the row depends on the purge refusing
         // it too.
         made.relative = "  C:\\";
         made.absolute = true;
         return made;
       },
       false, refused},
  };
}

// Portable and platform rows share one suite, so a name may occur only once across both lists.
std::vector<Fixture> all_fixtures() {
  std::vector<Fixture> fixtures = portable_fixtures();
  for (Fixture& f : platform_fixtures()) fixtures.push_back(std::move(f));
  return fixtures;
}

// Everything a look at the tree can tell, without changing it: each entry's
// kind, permissions, time and bytes (or link target), below `root`, not
// through links. What cannot be looked at is recorded as such.
std::string snapshot(const fs::path& root) {
  std::ostringstream out;
  // Folders still to be listed; a stack instead of recursion, and links are never put on it.
  std::vector<fs::path> folders{root};
  while (!folders.empty()) {
    const fs::path folder = folders.back();
    folders.pop_back();
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) out << folder.generic_string() << " <not listed>\n";
    std::vector<fs::path> names;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) names.push_back(it->path());
    // Directory order is unspecified, so names are sorted to make two snapshots of an unchanged
    // tree compare equal.
    std::sort(names.begin(), names.end());
    for (const fs::path& p : names) {
      const fs::file_status status = fs::symlink_status(p, error);
      out << p.generic_string() << " type=" << static_cast<int>(status.type())
          << " perms=" << static_cast<int>(status.permissions());
      // Must come before the time and the bytes are read, since both of those calls would follow
      // the link to its target.
      if (fs::is_symlink(status)) {
        out << " to=" << fs::read_symlink(p, error).generic_string() << "\n";
        continue;
      }
      const auto time = fs::last_write_time(p, error);
      out << " time=" << time.time_since_epoch().count();
      if (fs::is_directory(status)) {
        folders.push_back(p);
      } else if (fs::is_regular_file(status)) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // An empty file sets the fail bit on `bytes`, not on `in`, so it is still recorded as
        // read, with no bytes; only a file that could not be opened is marked.
        out << (in ? " bytes=" + bytes.str() : std::string(" <not read>"));
      }
      out << "\n";
    }
  }
  return out.str();
}

// Puts back what a fixture made, whatever the test did meanwhile.
struct Undo {
  // May be empty, for a fixture with nothing to put back; the destructor then does nothing.
  std::function<void()> undo;
  ~Undo() {
    if (undo) undo();
  }
};

class RemoveTrialTest : public testing_support::TempDirTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(RemoveTrialTest, FindsWhatThePurgeThenDoesAndChangesNothing) {
  const Fixture& fixture = GetParam();
  Made made = fixture.make(root_);
  // Taken over before the skip is looked at, because a fixture can fail halfway:
  // inner_mount_points has its tmpfs mounted when the bind mount is refused, and that must still
  // be unmounted.
  const Undo undo{std::move(made.undo)};
  if (!made.skip.empty()) GTEST_SKIP() << made.skip;
  const Text path = made.absolute ? Text(made.relative) : at(made.relative);
  Runner run = made.run;
  if (!run) {
    // Each call gets its own stop source, and a stopped fixture requests the stop before the walk
    // starts, so trial and purge meet the same condition.
    run = [stopped = made.stopped](bool trial, const Text& p) {
      std::stop_source stop;
      if (stopped) stop.request_stop();
      return trial ? directory_remove_trial(p, stop.get_token()) : directory_remove(p, {}, stop.get_token());
    };
  }
  // The order is fixed: snapshot, trial, snapshot again, and only then the purge, which alters the
  // tree the trial had to judge.
  const std::string before = snapshot(root_);
  const RemoveOutcome trial = run(true, path);
  EXPECT_EQ(snapshot(root_), before) << "the trial changed the tree";
  const RemoveOutcome purge = run(false, path);
  // Compares all the written fields at once and shows both lines on a failure; the two checks
  // after it compare the name and the reason without the detour through text.
  EXPECT_EQ(outcome_text(trial), outcome_text(purge));
  EXPECT_EQ(trial.first_left, purge.first_left);
  EXPECT_EQ(trial.first_reason, purge.first_reason);
  // Agreement alone proves little if the fixture was not set up as intended, so the purge is also
  // held to the row's own expectation.
  EXPECT_EQ(purge.gone, fixture.gone) << "the fixture did not come out as meant";
  EXPECT_EQ(purge.first_reason, fixture.reason);
}

// The rows are built before the tests run, so building them must not touch the disk; files appear
// only when a test calls `make`. The name function needs names that GoogleTest accepts, letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Fixtures, RemoveTrialTest, ::testing::ValuesIn(all_fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return info.param.name; });

}  // namespace
}  // namespace platform::trial
