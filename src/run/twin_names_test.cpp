// Names that differ only in case, and several names that lead to one file: each run as a
// command-line run and as an All run, with the files it must leave.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/channels.hpp"
#include "files/directory_calls.hpp"
#include "rewrite/lock_patience.hpp"
#include "run/program.hpp"
#include "support/case_name.hpp"
#include "support/dialogue.hpp"
#include "support/temp_dir.hpp"

namespace zormel::run {
namespace {

namespace fs = std::filesystem;

const std::string kOld = testing::kSmallMenu;
const std::string kNew = testing::kSmallMenuRewritten;

// Every entry under the directory as "NAME=TEXT;", "NAME->TARGET;" or "NAME/;", by name.
std::string Files(const testing::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    names.push_back(entry.path().lexically_relative(dir.path()).string());
  }
  std::sort(names.begin(), names.end());
  std::string all;
  for (const auto& name : names) {
    const fs::path path = dir.path() / name;
    if (fs::is_symlink(path)) {
      all += name + "->" + fs::read_symlink(path).string() + ";";
    } else if (fs::is_directory(path)) {
      all += name + "/;";
    } else {
      all += name + "=" + dir.Read(name) + ";";
    }
  }
  return all;
}

struct Outcome {
  int exit_code = -1;
  std::string err;
};

Outcome RunCommandLine() {
  files::DirectoryCalls directory_calls;
  files::Channels channels(directory_calls, rewrite::kLockPatience);
  std::ostringstream out, err;
  Program program({.channels = channels, .standard_output = out, .standard_error = err});
  // The DOS name of the upper-case spelling.
  const std::vector<std::string_view> arguments = {"MENU"};
  return {program.Run(arguments), err.str()};
}

Outcome RunAll() {
  // "e" answers the main prompt again when no menu file was listed.
  const testing::DialogueRun run = testing::RunWithDialogue({testing::kEnter, "a", "e"});
  return {run.exit_code, run.err};
}

struct TwinCase {
  std::string name;
  std::function<void(const testing::TempDir&)> make;
  // What both runs leave.
  std::string files_after;
  // What the command-line run ends with; an All run that finds no menu file goes back to the
  // main prompt and ends normally.
  int exit_code = kExitNormal;
  std::string report;
  // False where only an All run can show it.
  bool command_line = true;
};

class TwinNamesTest : public ::testing::TestWithParam<TwinCase> {};

TEST_P(TwinNamesTest, LeavesEachFileWhereItBelongs) {
  for (const bool all_run : {false, true}) {
    if (!all_run && !GetParam().command_line) continue;
    SCOPED_TRACE(all_run ? "All run" : "command-line run");
    const testing::TempDir dir;
    GetParam().make(dir);
    const Outcome outcome = all_run ? RunAll() : RunCommandLine();
    EXPECT_EQ(Files(dir), GetParam().files_after);
    const bool none_listed = GetParam().report.starts_with(" <Error>  Cannot find");
    EXPECT_EQ(outcome.exit_code, all_run && none_listed ? kExitNormal : GetParam().exit_code);
    if (!all_run) {
      // The DOS line; a line in plain words follows a report.
      EXPECT_EQ(outcome.err.substr(0, GetParam().report.size()), GetParam().report);
      EXPECT_EQ(outcome.err.empty(), GetParam().report.empty());
    }
  }
}

void Link(const char* target, const char* name) { ASSERT_EQ(::symlink(target, name), 0); }
void HardLink(const char* file, const char* name) { ASSERT_EQ(::link(file, name), 0); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TwinNamesTest,
    ::testing::Values(
        TwinCase{"TheUpperCaseSpellingIsTheDosNamesAndItsTwinIsLeftAlone",
                 [](const testing::TempDir& dir) {
                   dir.Write("MENU.MDF", kOld);
                   dir.Write("menu.mdf", "%twin\r\n");
                 },
                 "MENU.###=" + kOld + ";MENU.MDF=" + kNew + ";menu.mdf=%twin\r\n;", kExitNormal,
                 ""},
        TwinCase{"TwinsNoDosNameCanTellApartAreLeftAlone",
                 [](const testing::TempDir& dir) {
                   dir.Write("menu.mdf", "%one\r\n");
                   dir.Write("Menu.mdf", "%two\r\n");
                 },
                 "Menu.mdf=%two\r\n;menu.mdf=%one\r\n;", kExitFailure,
                 " <Error>  Cannot find MENU.MDF\n"},
        TwinCase{"TheWorkFileAndBackupAreSpeltLikeTheMenuFileFound",
                 [](const testing::TempDir& dir) {
                   dir.Write("menu.mdf", kOld);
                   dir.Write("MENU.WRK", "left over");
                 },
                 "menu.###=" + kOld + ";menu.mdf=" + kNew + ";", kExitNormal, ""},
        TwinCase{"ABackupSpeltInAnotherCaseIsTheBackup",
                 [](const testing::TempDir& dir) {
                   dir.Write("MENU.MDF", kOld);
                   dir.Write("menu.###", "%kept\r\n");
                 },
                 "MENU.MDF=" + kNew + ";menu.###=%kept\r\n;", kExitNormal, ""},
        TwinCase{"ALinkAtTheWorkFilesNameIsRemovedNotWrittenThrough",
                 [](const testing::TempDir& dir) {
                   dir.Write("MENU.MDF", kOld);
                   Link("MENU.MDF", "MENU.WRK");
                 },
                 "MENU.###=" + kOld + ";MENU.MDF=" + kNew + ";", kExitNormal, ""},
        TwinCase{"AHardLinkToTheMenuFileAtTheWorkFilesNameIsTheSameFileOpenAlready",
                 [](const testing::TempDir& dir) {
                   dir.Write("MENU.MDF", kOld);
                   HardLink("MENU.MDF", "MENU.WRK");
                 },
                 "MENU.MDF=" + kOld + ";MENU.WRK=" + kOld + ";", kExitFailure,
                 "Error  55  Occurred @ Line  130 \n"},
        TwinCase{"AMenuFileReachedThroughLinksIsRewrittenBesideTheFileTheyLeadTo",
                 [](const testing::TempDir& dir) {
                   fs::create_directory("real");
                   dir.Write("real/Office.txt", kOld);
                   Link("real/Office.txt", "middle.lnk");
                   Link("middle.lnk", "MENU.MDF");
                 },
                 "MENU.MDF->middle.lnk;middle.lnk->real/Office.txt;real/;real/Office.###=" + kOld +
                     ";real/Office.txt=" + kNew + ";",
                 kExitNormal, ""},
        TwinCase{"AFileOfTwoNamesIsRewrittenOnceInAnAllRun",
                 [](const testing::TempDir& dir) {
                   dir.Write("MENU.MDF", kOld);
                   HardLink("MENU.MDF", "OTHER.MDF");
                 },
                 // The last listed comes first; the other name then leads to its backup.
                 "MENU.MDF=" + kOld + ";OTHER.###=" + kOld + ";OTHER.MDF=" + kNew + ";",
                 kExitNormal, "", false}),
    testing::CaseName());

// A run that took the twin for the file itself would find the twin at the menu file's name
// after the first rename and end in the fatal report; the next run would then rewrite the twin
// without a backup of its own.
TEST(TwinNames, ASecondRunRewritesTheSameFileAgainAndKeepsItsBackup) {
  const testing::TempDir dir;
  dir.Write("MENU.MDF", kOld);
  dir.Write("menu.mdf", "%twin\r\n");
  EXPECT_EQ(RunCommandLine().exit_code, kExitNormal);
  EXPECT_EQ(RunCommandLine().exit_code, kExitNormal);
  EXPECT_EQ(Files(dir), "MENU.###=" + kOld + ";MENU.MDF=" + kNew + ";menu.mdf=%twin\r\n;");
}

}  // namespace
}  // namespace zormel::run
