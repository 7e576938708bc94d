// Every state the menu file, the work file and the backup can be found in, each run as a
// command-line run, a Selective run and an All run. For each state the outcome is asserted, and
// so is what must hold whatever the outcome: no byte of a file that was there changes, the old
// text stays on disk, a success means the menu file holds the new text, and the exit code
// tells the truth. Twins of the menu file are added, and left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "files/unique_fd.hpp"
#include "run/program.hpp"
#include "support/dialogue.hpp"
#include "support/temp_dir.hpp"

namespace zormel::run {
namespace {

namespace fs = std::filesystem;
using screen::RowText;

enum class State {
  kAbsent,
  kRegular,
  kReadOnly,
  kLinkInside,
  kLinkOutside,
  kLinkDangling,
  kHardLink,
  kDirectory,
  kFifo,
};
constexpr State kStates[] = {State::kAbsent,     State::kRegular,     State::kReadOnly,
                             State::kLinkInside, State::kLinkOutside, State::kLinkDangling,
                             State::kHardLink,   State::kDirectory,   State::kFifo};

std::string NameOf(State state) {
  switch (state) {
    case State::kAbsent:
      return "Absent";
    case State::kRegular:
      return "Regular";
    case State::kReadOnly:
      return "ReadOnly";
    case State::kLinkInside:
      return "LinkInside";
    case State::kLinkOutside:
      return "LinkOutside";
    case State::kLinkDangling:
      return "LinkDangling";
    case State::kHardLink:
      return "HardLink";
    case State::kDirectory:
      return "Directory";
    case State::kFifo:
      return "Fifo";
  }
  return "";
}

// A file whose text can be read: the probe and the menu file's open follow links.
bool IsReadable(State state) {
  return state == State::kRegular || state == State::kReadOnly || state == State::kLinkInside ||
         state == State::kLinkOutside || state == State::kHardLink;
}
bool IsLinkToAFile(State state) {
  return state == State::kLinkInside || state == State::kLinkOutside;
}

enum class RunKind { kCommandLine, kSelective, kAll };

std::string NameOf(RunKind kind) {
  switch (kind) {
    case RunKind::kCommandLine:
      return "CommandLine";
    case RunKind::kSelective:
      return "Selective";
    case RunKind::kAll:
      return "All";
  }
  return "";
}

enum class Ending {
  kRewritten,
  // The menu file cannot be opened: the not-found box, or in an All run nothing listed.
  kNotFound,
  // Something that is no file stands at the work file's name: error 75 in step 130.
  kWorkFileRefused,
  // The backup's name is taken by something the probe cannot read, or the menu file cannot be
  // deleted: the first rename of the first-time branch fails with error 58, the fatal report.
  kFatalFileExists,
};

struct Expectation {
  Ending ending;
  // On a rewrite: whether this run made the backup (else one was there and is kept).
  bool backup_made = false;
};

Expectation Expected(State menu, State work, State backup) {
  if (!IsReadable(menu)) return {Ending::kNotFound};
  // The linked file is rewritten with its own work file and backup beside it, which are free.
  if (IsLinkToAFile(menu)) return {Ending::kRewritten, true};
  if (work == State::kDirectory || work == State::kFifo) return {Ending::kWorkFileRefused};
  if (IsReadable(backup)) {
    if (menu == State::kReadOnly) return {Ending::kFatalFileExists};
    return {Ending::kRewritten, false};
  }
  if (backup == State::kAbsent) return {Ending::kRewritten, true};
  return {Ending::kFatalFileExists};
}

const std::string kOldText = testing::kSmallMenu;
const std::string kNewText = testing::kSmallMenuRewritten;
const std::string kStaleWork = "stale work\r\n";
const std::string kBackupText = "%Backup\r\n";
constexpr mode_t kMode = 0640;
constexpr mode_t kReadOnlyMode = 0440;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One name of the menu file's three, in a state, with the files its state needs around it.
// Relative paths are in the work directory, the current one; ../outside is beside it.
void MakeState(const std::string& name, State state, const std::string& text,
               const std::string& prefix) {
  auto write = [&text](const std::string& path, mode_t mode) {
    WriteText(path, text);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  };
  switch (state) {
    case State::kAbsent:
      break;
    case State::kRegular:
      write(name, kMode);
      break;
    case State::kReadOnly:
      write(name, kReadOnlyMode);
      break;
    case State::kLinkInside:
      write(prefix + "_IN.TXT", kMode);
      ASSERT_EQ(::symlink((prefix + "_IN.TXT").c_str(), name.c_str()), 0);
      break;
    case State::kLinkOutside:
      write("../outside/" + prefix + "_OUT.TXT", kMode);
      ASSERT_EQ(::symlink(("../outside/" + prefix + "_OUT.TXT").c_str(), name.c_str()), 0);
      break;
    case State::kLinkDangling:
      ASSERT_EQ(::symlink((prefix + "_NONE.TXT").c_str(), name.c_str()), 0);
      break;
    case State::kHardLink:
      write(prefix + "_HARD.TXT", kMode);
      ASSERT_EQ(::link((prefix + "_HARD.TXT").c_str(), name.c_str()), 0);
      break;
    case State::kDirectory:
      ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
      break;
    case State::kFifo:
      ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
      break;
  }
}

// What stood under a directory tree before a run. Every regular file is held open, so that its
// text can be read afterwards whatever became of its names, and its inode is not given to a file
// made meanwhile; links are kept as their paths and targets.
struct Snapshot {
  struct File {
    fs::path path;
    files::UniqueFd fd;
    std::string text;
  };
  std::map<std::pair<dev_t, ino_t>, File> files;
  std::map<fs::path, fs::path> links;
  std::set<fs::path> names;
};

Snapshot SnapshotOf(const fs::path& root) {
  Snapshot snapshot;
  for (const auto& found : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    EXPECT_EQ(::lstat(found.path().c_str(), &status), 0);
    if (S_ISREG(status.st_mode)) {
      snapshot.files[{status.st_dev, status.st_ino}] = {
          found.path(), files::UniqueFd(::open(found.path().c_str(), O_RDONLY)),
          ReadText(found.path())};
    }
    if (S_ISLNK(status.st_mode)) snapshot.links[found.path()] = fs::read_symlink(found.path());
    snapshot.names.insert(found.path());
  }
  return snapshot;
}

std::string TextOf(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t count = ::pread(fd, buffer, sizeof buffer, at);
    if (count <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(count));
    at += count;
  }
}

bool HasAName(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

std::optional<std::pair<dev_t, ino_t>> IdentityAt(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

std::optional<std::string> TextAt(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return ReadText(path);
}

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
  bool showed_not_found = false;
  bool showed_no_files = false;
  std::string report_row;
};

RunResult RunProgram(RunKind kind) {
  // "e" answers the main prompt again after the no-files box.
  const std::vector<screen::Key> keys =
      kind == RunKind::kSelective
          ? std::vector<screen::Key>{testing::kEnter, "s",          "m", "e", "n", "u",
                                     testing::kEnter, testing::kEsc}
          : std::vector<screen::Key>{testing::kEnter, "a", "e"};
  const std::vector<std::string_view> arguments = kind == RunKind::kCommandLine
                                                      ? std::vector<std::string_view>{"MENU"}
                                                      : std::vector<std::string_view>{};
  // Every run must end: one that hangs is killed, and the test with it.
  ::alarm(60);
  const testing::DialogueRun run = testing::RunWithDialogue(keys, arguments);
  ::alarm(0);
  RunResult result;
  result.exit_code = run.exit_code;
  result.out = run.out;
  result.err = run.err;
  if (kind == RunKind::kCommandLine) return result;
  for (const screen::CellScreen& frame : run.frames) {
    result.showed_not_found |= RowText(frame, 20, 32, 61) == " <Error>  Cannot find MENU.MDF";
    result.showed_no_files |= RowText(frame, 20, 42, 65) == "< No .mdf Files Found! >";
  }
  if (!run.frames.empty()) result.report_row = RowText(run.frames.back(), 3, 1, 32);
  return result;
}

constexpr std::string_view kFatalFileExists = "\r\nFile already exists in line 16000 of module";
constexpr std::string_view kRefusedAt130 = "Error  75  Occurred @ Line  130 ";

// The DOS line, then one line in plain words.
bool IsReport(const std::string& err, std::string_view dos_line) {
  return err.starts_with(std::string(dos_line) + "\nzormel: MENU.") &&
         std::count(err.begin(), err.end(), '\n') == 2;
}

void ExpectReported(RunKind kind, Ending ending, const RunResult& result) {
  switch (ending) {
    case Ending::kRewritten:
      EXPECT_EQ(result.exit_code, kExitNormal);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "");
      break;
    case Ending::kNotFound:
      if (kind == RunKind::kCommandLine) {
        EXPECT_EQ(result.exit_code, kExitFailure);
        EXPECT_TRUE(IsReport(result.err, " <Error>  Cannot find MENU.MDF")) << result.err;
      } else {
        // The dialogue goes on after the box, and ends as the user asks.
        EXPECT_EQ(result.exit_code, kExitNormal);
        EXPECT_TRUE(kind == RunKind::kAll ? result.showed_no_files : result.showed_not_found);
      }
      break;
    case Ending::kWorkFileRefused:
      EXPECT_EQ(result.exit_code, kExitFailure);
      if (kind == RunKind::kCommandLine) {
        EXPECT_TRUE(IsReport(result.err, kRefusedAt130)) << result.err;
      } else {
        EXPECT_EQ(result.report_row, kRefusedAt130);
      }
      break;
    case Ending::kFatalFileExists:
      EXPECT_EQ(result.exit_code, kExitFailure);
      EXPECT_TRUE(result.out.starts_with(kFatalFileExists)) << result.out;
      break;
  }
}

// Where the rewrite of the menu file happens: beside the menu file, or beside the file a link
// there points to.
struct Places {
  fs::path menu_file;
  fs::path work_file;
  fs::path backup;
};

Places PlacesFor(State menu) {
  switch (menu) {
    case State::kLinkInside:
      return {"MDF_IN.TXT", "MDF_IN.WRK", "MDF_IN.###"};
    case State::kLinkOutside:
      return {"../outside/MDF_OUT.TXT", "../outside/MDF_OUT.WRK", "../outside/MDF_OUT.###"};
    default:
      return {"MENU.MDF", "MENU.WRK", "MENU.###"};
  }
}

struct DirectoryStatesCase {
  RunKind kind;
  State menu;
  // A twin menu.mdf beside the menu file, which the DOS name MENU never reaches: whatever the
  // states, it must stay as it was (and the outcome be as without it).
  bool twin;
};

class DirectoryStatesTest : public ::testing::TestWithParam<DirectoryStatesCase> {};

TEST_P(DirectoryStatesTest, EveryWorkFileAndBackupState) {
  const auto [kind, menu, twin] = GetParam();
  for (const State work : kStates) {
    for (const State backup : kStates) {
      SCOPED_TRACE("work file " + NameOf(work) + ", backup " + NameOf(backup));
      const testing::TempDir root;
      fs::create_directory("outside");
      fs::create_directory("work");
      fs::current_path("work");
      MakeState("MENU.MDF", menu, kOldText, "MDF");
      MakeState("MENU.WRK", work, kStaleWork, "WRK");
      MakeState("MENU.###", backup, kBackupText, "BAK");
      if (twin) WriteText("menu.mdf", "%twin\r\n");
      const Snapshot before = SnapshotOf(root.path());
      const auto menu_entry = IdentityAt("MENU.MDF");
      const auto work_entry = IdentityAt("MENU.WRK");

      const RunResult result = RunProgram(kind);
      const Expectation expected = Expected(menu, work, backup);
      ExpectReported(kind, expected.ending, result);

      const Places places = PlacesFor(menu);
      const bool rewritten = expected.ending == Ending::kRewritten;
      // Only the names the protocol removes may go: the work file's (it is made anew) and the
      // menu file's beside a backup that was kept. Renames are the only other change.
      const bool work_entry_may_go = !IsLinkToAFile(menu) && expected.ending != Ending::kNotFound &&
                                     expected.ending != Ending::kWorkFileRefused;
      const bool menu_entry_may_go = rewritten && !expected.backup_made;
      for (const auto& [identity, file] : before.files) {
        EXPECT_EQ(TextOf(file.fd.get()), file.text) << file.path << " changed";
        const bool may_go = (work_entry_may_go && identity == work_entry) ||
                            (menu_entry_may_go && identity == menu_entry);
        if (!may_go) {
          EXPECT_TRUE(HasAName(file.fd.get())) << file.path << " is gone";
        }
      }
      for (const auto& [path, target] : before.links) {
        if (work_entry_may_go && path.filename() == "MENU.WRK") continue;
        std::error_code missing;
        EXPECT_EQ(fs::read_symlink(path, missing), target) << path << " changed";
      }
      // No name comes into being but the three of the rewrite (a dangling link followed would
      // make its target).
      const std::set<fs::path> rewrite_names = {fs::absolute(places.menu_file).lexically_normal(),
                                                fs::absolute(places.work_file).lexically_normal(),
                                                fs::absolute(places.backup).lexically_normal()};
      for (const fs::path& name : SnapshotOf(root.path()).names) {
        if (!before.names.contains(name)) {
          EXPECT_TRUE(rewrite_names.contains(name.lexically_normal())) << name << " was made";
        }
      }

      if (rewritten) {
        EXPECT_EQ(TextAt(places.menu_file), kNewText);
        EXPECT_FALSE(IdentityAt(places.work_file));
        struct stat status {};
        ASSERT_EQ(::stat(places.menu_file.c_str(), &status), 0);
        // The old permissions, with the owner's write bit that a read-only file lacked.
        EXPECT_EQ(status.st_mode & 0777, kMode);
        if (expected.backup_made) {
          EXPECT_EQ(TextAt(places.backup), kOldText);
          ASSERT_EQ(::lstat(places.backup.c_str(), &status), 0);
          EXPECT_TRUE(S_ISREG(status.st_mode));
        }
        // A linked menu file stays a link.
        if (IsLinkToAFile(menu)) {
          EXPECT_TRUE(fs::is_symlink("MENU.MDF"));
        }
      } else if (IsReadable(menu)) {
        // The old text stays where it was, or moved to the backup's name.
        EXPECT_TRUE(TextAt(places.menu_file) == kOldText || TextAt(places.backup) == kOldText);
        // What pass 2 wrote is kept.
        if (expected.ending == Ending::kFatalFileExists) {
          EXPECT_EQ(TextAt(places.work_file), kNewText);
        }
      }
    }
  }
}

std::vector<DirectoryStatesCase> AllCases() {
  std::vector<DirectoryStatesCase> cases;
  for (const RunKind kind : {RunKind::kCommandLine, RunKind::kSelective, RunKind::kAll}) {
    for (const State menu : kStates) {
      cases.push_back({kind, menu, false});
      // Without MENU.MDF the twin is the menu file itself.
      if (menu != State::kAbsent) cases.push_back({kind, menu, true});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(MenuFileStates, DirectoryStatesTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<DirectoryStatesCase>& param_info) {
                           return NameOf(param_info.param.kind) + "MenuFile" +
                                  NameOf(param_info.param.menu) +
                                  (param_info.param.twin ? "WithTwin" : "");
                         });

}  // namespace
}  // namespace zormel::run
