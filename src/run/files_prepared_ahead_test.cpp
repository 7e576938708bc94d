// An All run prepares several files ahead of their turn. Whatever it meets, it must leave the
// directory, the screen and the exit code as the run that rewrites one file at a time does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/program.hpp"
#include "support/dialogue.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace zormel::run {
namespace {

namespace fs = std::filesystem;
using screen::CellScreen;
using screen::RowText;

const std::string kOld = testing::kSmallMenu;
const std::string kNew = testing::kSmallMenuRewritten;
constexpr const char* kInterpreter = "interpreter.sh";
// Deeper than the run's own choice, so that every failure below lies within reach.
constexpr int kDeep = 6;

// Each entry of the directory but the interpreter with its text, or "->TARGET" for a link.
using Entries = std::map<std::string, std::string>;

Entries Files(const testing::TempDir& dir) {
  Entries entries;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name == kInterpreter) continue;
    entries[name] =
        entry.is_symlink() ? "->" + fs::read_symlink(entry.path()).string() : dir.Read(name);
  }
  return entries;
}

// Writes an interpreter whose listing names the stems in the reverse of their turns: the run
// takes the last listed first.
void ListInOrderOfTurns(const testing::TempDir& dir, const std::vector<std::string>& turns) {
  std::string lines;
  for (const std::string& stem : turns) {
    lines.insert(0,
                 stem + std::string(9 - std::min<std::size_t>(stem.size(), 8), ' ') + "MDF\\r\\n");
  }
  dir.Write(kInterpreter, "#!/bin/sh\nprintf '" + lines + "' > PELTOX.WRK\n");
  ASSERT_EQ(::chmod(kInterpreter, 0755), 0);
}

struct Outcome {
  int exit_code = -1;
  Entries files;
  std::vector<CellScreen> frames;
  std::string error_output;
};

struct RunSettings {
  int files_prepared_ahead = kDeep;
  bool without_dialogue = false;
  // The file-size limit of the run, a full disk for whatever grows past it.
  std::optional<rlim_t> size_limit = {};
};

Outcome RunAll(const testing::TempDir& dir, const RunSettings& settings) {
  std::optional<testing::FileSizeLimit> limit;
  if (settings.size_limit) limit.emplace(*settings.size_limit);
  const testing::DialogueRun run =
      testing::RunWithDialogue({testing::kEnter, "a"}, {},
                               {.all_without_dialogue = settings.without_dialogue,
                                .files_prepared_ahead = settings.files_prepared_ahead},
                               (dir.path() / kInterpreter).string());
  limit.reset();
  return {run.exit_code, Files(dir), run.frames, run.err};
}

// Runs over the directory `make` builds, once rewriting one file at a time and once preparing
// as many files ahead as the settings say, and expects the same of both; gives the second.
Outcome ExpectSameAsOneAtATime(const std::function<void(const testing::TempDir&)>& make,
                               RunSettings settings) {
  Outcome outcomes[2];
  for (const int depth : {0, settings.files_prepared_ahead}) {
    const testing::TempDir dir;
    make(dir);
    settings.files_prepared_ahead = depth;
    outcomes[depth == 0 ? 0 : 1] = RunAll(dir, settings);
  }
  const Outcome& one_at_a_time = outcomes[0];
  const Outcome& prepared = outcomes[1];
  EXPECT_EQ(prepared.exit_code, one_at_a_time.exit_code);
  EXPECT_EQ(prepared.files, one_at_a_time.files);
  EXPECT_EQ(prepared.error_output, one_at_a_time.error_output);
  EXPECT_EQ(prepared.frames.size(), one_at_a_time.frames.size());
  EXPECT_TRUE(prepared.frames == one_at_a_time.frames) << "the screens differ";
  return prepared;
}

std::string Stem(int turn) {
  char name[8];
  std::snprintf(name, sizeof name, "M%02d", turn);
  return name;
}

// Menu files M01..Mnn, taken in that order.
std::vector<std::string> MenuFiles(const testing::TempDir& dir, int count) {
  std::vector<std::string> turns;
  for (int turn = 1; turn <= count; ++turn) {
    turns.push_back(Stem(turn));
    dir.Write(turns.back() + ".MDF", kOld);
  }
  ListInOrderOfTurns(dir, turns);
  return turns;
}

// What the directory holds when the files before `failed` are rewritten, the failed one's names
// hold `failed_entries`, and the files after it are rewritten too (the run went on past the
// failure) or untouched.
Entries Expected(int count, int failed, const Entries& failed_entries, bool went_on) {
  Entries entries = failed_entries;
  for (int turn = 1; turn <= count; ++turn) {
    const std::string stem = Stem(turn);
    if (turn == failed) continue;
    const bool rewritten = turn < failed || went_on;
    entries[stem + ".MDF"] = rewritten ? kNew : kOld;
    if (rewritten) entries[stem + ".###"] = kOld;
  }
  return entries;
}

struct FailureCase {
  const char* what;
  // Makes the file of the stem fail, as it stands before the run.
  std::function<void(const testing::TempDir& dir, const std::string& stem)> make;
  // Its names' entries after the run.
  Entries failed_entries;
  std::optional<rlim_t> size_limit;
  // The start of the report's line: where the write fails depends on how much is buffered.
  std::string report;
  bool needs_root = false;
};

// A failure several files deep is reported once every file before it is replaced; the run then
// leaves every file after it untouched, with no work file standing, or, without the dialogue,
// passes the file over and goes on with the files prepared behind it; as one at a time.
TEST(FilesPreparedAhead, AFailureDeepInTheQueueTurnsOutAsOneAtATime) {
  constexpr int kFiles = 10;
  constexpr int kFailing = 5;
  const std::string name = Stem(kFailing);
  const std::string long_title = "%" + std::string(80, 'T') + "\r\n";
  std::string large;
  while (large.size() < std::size_t{16} * 1024) large += kOld;
  const FailureCase cases[] = {
      {"a title too long for its line",
       [&](const testing::TempDir& dir, const std::string& stem) {
         dir.Write(stem + ".MDF", long_title);
       },
       {{name + ".MDF", long_title}},
       std::nullopt,
       "Error  5  Occurred @ Line  32767"},
      {"a disk that fills up",
       [&](const testing::TempDir& dir, const std::string& stem) {
         dir.Write(stem + ".MDF", large);
       },
       {{name + ".MDF", large}},
       4 * 1024,
       "Error  61  Occurred @ Line "},
      // Found at its turn only, once the files behind it are prepared.
      {"nobody's backup",
       [](const testing::TempDir& dir, const std::string& stem) {
         dir.Write(stem + ".###", "planted");
         ASSERT_EQ(::chown((stem + ".###").c_str(), 54321, 54321), 0);
       },
       {{name + ".###", "planted"}, {name + ".MDF", kOld}},
       std::nullopt,
       "Error  70  Occurred @ Line  140",
       true},
  };
  for (const FailureCase& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    for (const bool no_dialogue : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (no_dialogue ? ", without the dialogue" : ""));
      const Outcome outcome = ExpectSameAsOneAtATime(
          [&](const testing::TempDir& dir) {
            MenuFiles(dir, kFiles);
            c.make(dir, name);
          },
          {.without_dialogue = no_dialogue, .size_limit = c.size_limit});
      EXPECT_EQ(outcome.exit_code, kExitFailure);
      Entries files = outcome.files;
      // A run that ends at a failure in pass 2 leaves the work file with what was written.
      if (!no_dialogue) files.erase(name + ".WRK");
      EXPECT_EQ(files, Expected(kFiles, kFailing, c.failed_entries, no_dialogue));
      if (no_dialogue) {
        EXPECT_NE(outcome.error_output.find("9 rewritten, 1 failed"), std::string::npos)
            << outcome.error_output;
      } else {
        ASSERT_FALSE(outcome.frames.empty());
        const CellScreen& report = outcome.frames.back();
        EXPECT_EQ(RowText(report, 3, 1, static_cast<int>(c.report.size())), c.report);
      }
    }
  }
}

// Puts a hard link or a symbolic link in the place of whatever stood at `name`.
void HardLink(const std::string& file, const std::string& name) {
  ::unlink(name.c_str());
  ASSERT_EQ(::link(file.c_str(), name.c_str()), 0);
}
void Link(const std::string& target, const std::string& name) {
  ::unlink(name.c_str());
  ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
}

// The entries of files rewritten, with their backups.
Entries Rewritten(std::initializer_list<const char*> stems) {
  Entries entries;
  for (const std::string stem : stems) {
    entries[stem + ".MDF"] = kNew;
    entries[stem + ".###"] = kOld;
  }
  return entries;
}

Entries With(Entries entries, const Entries& more) {
  for (const auto& [name, text] : more) entries[name] = text;
  return entries;
}

struct SharedCase {
  const char* what;
  // The listed names in the order of their turns; a menu file is written for each but the last.
  std::vector<std::string> turns;
  // Makes the last name of the turns whatever it is.
  std::function<void(const testing::TempDir&)> make;
  Entries files_after;
};

// Names and files shared between a file and one two or three turns behind it.
TEST(FilesPreparedAhead, FilesSharingANameOrAFileTurnOutAsOneAtATime) {
  const SharedCase cases[] = {
      {"one name listed again two turns on",
       {"A", "B", "A"},
       [](const testing::TempDir&) {},
       Rewritten({"A", "B"})},
      {"the same name in another case three turns on",
       {"MENU", "B", "C", "menu"},
       [](const testing::TempDir&) {},
       Rewritten({"MENU", "B", "C"})},
      // The file of two names, rewritten under the first, is passed over under the second.
      {"a hard link two turns on",
       {"A", "B", "C"},
       [](const testing::TempDir&) { HardLink("A.MDF", "C.MDF"); },
       With(Rewritten({"A", "B"}), {{"C.MDF", kOld}})},
      {"a hard link to a file prepared two turns before",
       {"X", "A", "B", "C"},
       [](const testing::TempDir&) { HardLink("A.MDF", "C.MDF"); },
       With(Rewritten({"X", "A", "B"}), {{"C.MDF", kOld}})},
      {"a symbolic link two turns on",
       {"A", "B", "C"},
       [](const testing::TempDir&) { Link("A.MDF", "C.MDF"); },
       With(Rewritten({"A", "B"}), {{"C.MDF", "->A.MDF"}})},
      // A's first rewrite links its backup to that very file, which changes the backup of C.
      {"a backup that is a hard link to the menu file two turns before",
       {"X", "A", "B", "C"},
       [](const testing::TempDir& dir) {
         dir.Write("C.MDF", kOld);
         HardLink("A.MDF", "C.###");
       },
       Rewritten({"X", "A", "B", "C"})},
  };
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = ExpectSameAsOneAtATime(
        [&](const testing::TempDir& dir) {
          for (std::size_t turn = 0; turn + 1 < c.turns.size(); ++turn) {
            dir.Write(c.turns[turn] + ".MDF", kOld);
          }
          c.make(dir);
          ListInOrderOfTurns(dir, c.turns);
        },
        {});
    EXPECT_EQ(outcome.exit_code, kExitNormal);
    EXPECT_EQ(outcome.files, c.files_after);
  }
}

// The look ahead stops at the end of the file list; the run refills it and goes on, taking the
// files behind the refill as one at a time does: here a hard link to a file before the refill
// and a failure, right behind it.
TEST(FilesPreparedAhead, TheRefillOfTheFileListIsTheRunsBusiness) {
  constexpr int kFiles = ProgramState::kFileListSize + 6;
  constexpr int kLinked = ProgramState::kFileListSize + 1;
  constexpr int kFailing = kLinked + 1;
  const std::string long_title = "%" + std::string(80, 'T') + "\r\n";
  for (const int depth : {2, kDeep}) {
    SCOPED_TRACE(depth);
    const Outcome outcome = ExpectSameAsOneAtATime(
        [&](const testing::TempDir& dir) {
          MenuFiles(dir, kFiles);
          HardLink(Stem(kLinked - 2) + ".MDF", Stem(kLinked) + ".MDF");
          dir.Write(Stem(kFailing) + ".MDF", long_title);
        },
        {.files_prepared_ahead = depth});
    EXPECT_EQ(outcome.exit_code, kExitFailure);
    Entries files = outcome.files;
    files.erase(Stem(kFailing) + ".WRK");
    Entries expected = Expected(kFiles, kFailing, {{Stem(kFailing) + ".MDF", long_title}}, false);
    expected.erase(Stem(kLinked) + ".###");
    expected[Stem(kLinked) + ".MDF"] = kOld;
    EXPECT_EQ(files, expected);
  }
}

TEST(FilesPreparedAhead, MoreThanTheListHoldsAreEachRewrittenOnce) {
  constexpr int kFiles = 2 * ProgramState::kFileListSize + 3;
  const Outcome outcome =
      ExpectSameAsOneAtATime([](const testing::TempDir& dir) { MenuFiles(dir, kFiles); }, {});
  EXPECT_EQ(outcome.exit_code, kExitNormal);
  EXPECT_EQ(outcome.files, Expected(kFiles, 0, {}, true));
}

}  // namespace
}  // namespace zormel::run
