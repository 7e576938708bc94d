#include "run/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/text_writer.hpp"
#include "files/unique_fd.hpp"
#include "rewrite/lock_patience.hpp"
#include "support/blanks.hpp"
#include "support/file_size_limit.hpp"
#include "support/leases.hpp"
#include "support/temp_dir.hpp"

namespace zormel::run {
namespace {

using files::DirectoryCalls;
using files::DirectoryEntry;
using files::UniqueFd;

// The exit code starts at -1, which no run returns, so an outcome that was never filled in cannot
// pass.
struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// The real file system, but as a file system that may lack hard links or RENAME_NOREPLACE (FAT,
// FUSE, NFS, SMB and shared folders refuse them so), and whose n-th change of names (a link or
// a rename, counted from 1) may fail with the given errno. It notes whether the menu file's name
// ever led nowhere around a change.
class FileSystemLike : public DirectoryCalls {
 public:
  struct Features {
    bool hard_links = true;
    bool rename_flag = true;
  };
  explicit FileSystemLike(Features features, int failing_change = 0, int error = 0)
      : features_(features), failing_change_(failing_change), error_(error) {}

  int RenameNoReplace(const DirectoryEntry& from, const DirectoryEntry& to) override {
    if (!features_.rename_flag) return EINVAL;
    return Change([&] { return DirectoryCalls::RenameNoReplace(from, to); });
  }
  int RenameOver(const DirectoryEntry& from, const DirectoryEntry& to) override {
    return Change([&] { return DirectoryCalls::RenameOver(from, to); });
  }
  int Link(const DirectoryEntry& from, const DirectoryEntry& to) override {
    if (!features_.hard_links) return EPERM;
    return Change([&] { return DirectoryCalls::Link(from, to); });
  }
  // File systems without RENAME_NOREPLACE have no RENAME_EXCHANGE either.
  int Exchange(const DirectoryEntry& one, const DirectoryEntry& other) override {
    if (!features_.rename_flag) return EINVAL;
    return Change([&] { return DirectoryCalls::Exchange(one, other); });
  }

  bool menu_file_went_missing() const { return menu_file_went_missing_; }

 private:
  template <typename Call>
  int Change(Call&& call) {
    NoteMenuFile();
    const int error = ++changes_ == failing_change_ ? error_ : call();
    NoteMenuFile();
    return error;
  }
  void NoteMenuFile() {
    if (!std::filesystem::exists("MENU.MDF")) menu_file_went_missing_ = true;
  }

  Features features_;
  int failing_change_;
  int error_;
  int changes_ = 0;
  bool menu_file_went_missing_ = false;
};

class CommandLineRun : public ::testing::Test {
 protected:
  Outcome Run(const std::vector<std::string_view>& arguments, DirectoryCalls* calls = nullptr,
              RunOptions options = {}) {
    DirectoryCalls real_calls;
    files::Channels channels(calls ? *calls : real_calls, rewrite::kLockPatience);
    std::ostringstream out, err;
    Program program({.channels = channels, .standard_output = out, .standard_error = err},
                    std::move(options));
    const int exit_code = program.Run(arguments);
    return {exit_code, out.str(), err.str()};
  }

  void ExpectSilentSuccess(const Outcome& outcome) {
    EXPECT_EQ(outcome.exit_code, kExitNormal);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
  }

  // The files of the directory, each with its text, as "NAME=TEXT;" in name order.
  std::string Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order. Sorted, "MENU.###" comes before "MENU.MDF" and
    // "MENU.WRK" last.
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& name : names) {
      all += name + "=" +
             (std::filesystem::is_directory(dir_.path() / name) ? "<DIR>" : dir_.Read(name)) + ";";
    }
    return all;
  }

  testing::TempDir dir_;
};

using testing::Blanks;

// Holds a selection before any title, markers that are not in the first column, the line ends CR
// LF, LF and CR, selections after a # line, and a last line with no end.
constexpr std::string_view kMenu =
    "*Loose selection\r\n"
    "%Main Menu\r\n"
    "*Word\r\n"
    "*  Spreadsheet\r\n"
    "*Games   \r\n"
    "?Starts the word processor\r\n"
    " *indented stays\r\n"
    "\t%tab stays   \r\n"
    "\r\n"
    "%Second\n"
    "*A\r"
    "*\r\n"
    "#End of measured part\r\n"
    "*Longer one after hash\r\n"
    "%\r\n"
    "*x\r\n"
    "?\r\n"
    "last line without an end";

// Titles fill 70 columns and explanations 50; an odd remainder is halved to the even number on the
// left, so "Main Menu" leaves 61 and gets 30 and 31. The first menu is 13 wide because "
// Spreadsheet" is measured with its two leading blanks, which are then dropped. The selection
// after the # line is not measured: "A" stays 1 wide, and the longer text is still written whole.
const std::string kRewrittenMenu =
    "* Loose selection \r\n" + ("%" + Blanks(30) + "Main Menu" + Blanks(31) + "\r\n") +
    ("* Word" + Blanks(9) + " \r\n") + ("* Spreadsheet" + Blanks(2) + " \r\n") +
    ("* Games" + Blanks(8) + " \r\n") +
    ("?" + Blanks(12) + "Starts the word processor" + Blanks(13) + "\r\n") +
    " *indented stays\r\n"
    "\t%tab stays   \r\n"
    "\r\n" +
    ("%" + Blanks(32) + "Second" + Blanks(32) + "\r\n") +
    "* A \r\n"
    "*   \r\n"
    "#End of measured part\r\n"
    "* Longer one after hash \r\n" +
    ("%" + Blanks(70) + "\r\n") + "* x \r\n" + ("?" + Blanks(50) + "\r\n") +
    "last line without an end\r\n";

TEST_F(CommandLineRun, RewritesEveryKindOfLineAndKeepsTheOriginalAsBackup) {
  dir_.Write("MENU.MDF", kMenu);
  ExpectSilentSuccess(Run({"menu"}));
  // No MENU.WRK is left, because the work file has become the menu file.
  EXPECT_EQ(Files(), "MENU.###=" + std::string(kMenu) + ";MENU.MDF=" + kRewrittenMenu + ";");
}

TEST_F(CommandLineRun, TheNameIsTakenWholeUpperCasedAndWithOrWithoutItsExtension) {
  const std::vector<std::vector<std::string_view>> tails = {
      {"menu"}, {"  Menu.Mdf  "}, {"MENU.MDF"}};
  for (const auto& tail : tails) {
    dir_.Write("menu.mdf", "%T\r\n");
    // An existing backup is never replaced, so without this the later passes would not show that
    // one is made.
    std::filesystem::remove(dir_.path() / "menu.###");
    ExpectSilentSuccess(Run(tail));
    // The file is found although the program looks for upper-case names, and the backup keeps the
    // lower-case spelling of the file on disk.
    EXPECT_EQ(Files(), "menu.###=%T\r\n;menu.mdf=%" + Blanks(34) + "T" + Blanks(35) + "\r\n;")
        << tail[0];
  }
  dir_.Write("MY MENU.MDF", "plain\r\n");
  // Two arguments are joined by one blank into a single name, "MY MENU".
  ExpectSilentSuccess(Run({"my", "menu"}));
  EXPECT_TRUE(dir_.Exists("MY MENU.###"));
}

TEST_F(CommandLineRun, EveryMenuHasItsOwnWidthHoweverManyThereAre) {
  std::string menu, expected;
  for (int k = 1; k <= 200; ++k) {
    // Lengths run from 1 to 60: k = 59 gives 60 and k = 60 gives 1.
    const std::string selection(static_cast<std::size_t>(k % 60 + 1), 's');
    menu += "%\r\n*" + selection + "\r\n*s\r\n";
    const std::size_t width = selection.size();
    // Up to a width of 48 a selection gets a blank on each side, 50 columns with them; from 49 on
    // it gets none.
    const bool outer = width <= 48;
    expected += "%" + Blanks(70) + "\r\n";
    expected += "*" + std::string(outer ? " " : "") + selection + (outer ? " " : "") + "\r\n";
    // The short selection is filled out to the width of its own menu, which shows that each title
    // starts a new measurement.
    expected +=
        "*" + std::string(outer ? " " : "") + "s" + Blanks(width - 1) + (outer ? " " : "") + "\r\n";
  }
  dir_.Write("MANY.MDF", menu);
  ExpectSilentSuccess(Run({"many"}));
  EXPECT_EQ(dir_.Read("MANY.MDF"), expected);
}

TEST_F(CommandLineRun, LaterRewritesLeaveTheBackupAlone) {
  dir_.Write("MENU.MDF", "%First\r\n");
  ExpectSilentSuccess(Run({"MENU"}));
  struct stat before {};
  ASSERT_EQ(::stat("MENU.###", &before), 0);

  dir_.Write("MENU.MDF", "%Second\r\n");
  ExpectSilentSuccess(Run({"MENU"}));
  struct stat after {};
  ASSERT_EQ(::stat("MENU.###", &after), 0);
  // The same time to the nanosecond shows that the backup was not even written again with equal
  // text.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(Files(),
            "MENU.###=%First\r\n;MENU.MDF=%" + Blanks(32) + "Second" + Blanks(32) + "\r\n;");

  // Without a backup the next rewrite makes a new one from the text at that time.
  std::filesystem::remove(dir_.path() / "MENU.###");
  dir_.Write("MENU.MDF", "third\r\n");
  ExpectSilentSuccess(Run({"MENU"}));
  EXPECT_EQ(Files(), "MENU.###=third\r\n;MENU.MDF=third\r\n;");
}

TEST_F(CommandLineRun, AMenuFileThatCannotBeOpenedIsReportedOnStandardError) {
  std::filesystem::create_directory("DIR.MDF");
  const std::string not_in_a_name =
      ": a DOS file name may not hold wildcards (* ?), control characters or any of "
      "\"+,:;<=>[]|\n";
  // The DOS line, then the same in plain words.
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {"nosuch", " <Error>  Cannot find NOSUCH.MDF\nzormel: NOSUCH.MDF: no such file\n"},
      {"*", " <Error>  Cannot find *.MDF\nzormel: *.MDF" + not_in_a_name},
      {"a?c.mdf", " <Error>  Cannot find A?C.MDF\nzormel: A?C.MDF" + not_in_a_name},
      {"dir", " <Error>  Cannot find DIR.MDF\nzormel: DIR.MDF: Is a directory\n"},
      // The directories are Linux directories, spelt as given.
      {"nodir/menu",
       " <Error>  Cannot find nodir/MENU.MDF\nzormel: nodir/MENU.MDF: no such directory\n"},
      {"a<b", " <Error>  Cannot find A<B.MDF\nzormel: A<B.MDF" + not_in_a_name},
  };
  for (const auto& [tail, message] : cases) {
    const Outcome outcome = Run({tail});
    EXPECT_EQ(outcome.err, message);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.exit_code, kExitFailure);
  }
  EXPECT_EQ(Files(), "DIR.MDF=<DIR>;");
}

// What the work file holds shows how far a run came. Pass 1 does not check the length of titles,
// so a title of 71 fails only in pass 2, after the lines before it were written. An overlong line
// fails in pass 1 before there is a work file, unless it stands after the # line, where pass 1 no
// longer reads.
TEST_F(CommandLineRun, FailuresWhileRewritingLeaveTheMenuFileAndMakeNoBackup) {
  struct Case {
    const char* what;
    std::string menu;
    std::string report;
    std::string work_file;  // what MENU.WRK holds afterwards
  };
  // 32767 characters are the longest line allowed; the cases add one more L to go over it.
  const std::string longest(32767, 'L');
  const Case cases[] = {
      {"title of 71", "%ok\r\n*x\r\n%" + std::string(71, 'T') + "\r\nrest\r\n",
       "Error  5  Occurred @ Line  32767 \n"
       "zormel: MENU.MDF: line 3: a title longer than 70 characters (71)\n",
       "%" + Blanks(34) + "ok" + Blanks(34) + "\r\n* x \r\n"},
      {"explanation of 51", "?" + std::string(51, 'e') + "\r\n",
       "Error  5  Occurred @ Line  32767 \n"
       "zormel: MENU.MDF: line 1: an explanation longer than 50 characters (51)\n",
       ""},
      {"line of 32768 in pass 1", "%x\r\n" + longest + "L\r\n",
       "Error  5  Occurred @ Line  110 \n"
       "zormel: MENU.MDF: line 2: a line longer than 32,767 characters\n",
       "<none>"},
      {"line of 32768 after the first # line", "#\r\nplain\r\n" + longest + "L\r\n",
       "Error  5  Occurred @ Line  130 \n"
       "zormel: MENU.MDF: line 3: a line longer than 32,767 characters\n",
       "#\r\nplain\r\n"},
      {"selection too long to fill out", "%T\r\n*" + std::string(20000, 's') + "\r\n",
       "Error  5  Occurred @ Line  32767 \n"
       "zormel: MENU.MDF: line 2: a selection of 20000 characters filled out to 20000 is longer "
       "than 32,767 characters\n",
       "%" + Blanks(34) + "T" + Blanks(35) + "\r\n"},
  };
  for (const auto& c : cases) {
    dir_.Write("MENU.MDF", c.menu);
    const Outcome outcome = Run({"MENU"});
    EXPECT_EQ(outcome.err, c.report) << c.what;
    EXPECT_EQ(outcome.exit_code, kExitFailure) << c.what;
    EXPECT_EQ(dir_.Read("MENU.MDF"), c.menu) << c.what;
    EXPECT_FALSE(dir_.Exists("MENU.###")) << c.what;
    EXPECT_EQ(dir_.Exists("MENU.WRK") ? dir_.Read("MENU.WRK") : "<none>", c.work_file) << c.what;
    // Without this the work file of one case would hide that the next case makes none.
    std::filesystem::remove(dir_.path() / "MENU.WRK");
  }
  // The longest line there can be is rewritten.
  dir_.Write("MENU.MDF", "%x\r\n" + longest + "\r\n");
  ExpectSilentSuccess(Run({"MENU"}));
}

TEST_F(CommandLineRun, AFullDiskIsReportedWithTheStepThatWasWriting) {
  // The work file goes out in buffers; the disk is found full when one is written: while a line
  // is copied (130), while a formatted line is written (32767), or when the file is closed (140).
  const std::size_t lines = files::kWriteBufferSize / 50 + 10;
  std::string copied, titles;
  for (std::size_t i = 0; i < lines; ++i) {
    copied += std::string(48, 'c') + "\r\n";
    titles += "%Title\r\n";
  }
  const std::pair<std::string, std::string> cases[] = {
      {"%Small\r\n*x\r\n", "Error  61  Occurred @ Line  140 \n"},
      {copied, "Error  61  Occurred @ Line  130 \n"},
      {titles, "Error  61  Occurred @ Line  32767 \n"},
  };
  // The plain words name the work file and give the system's own words.
  const std::string plain_words = "zormel: MENU.WRK: " + std::string(std::strerror(EFBIG)) + "\n";
  for (const auto& [menu, report] : cases) {
    dir_.Write("MENU.MDF", menu);
    Outcome outcome;
    {
      const testing::FileSizeLimit full(0);
      outcome = Run({"menu"});
    }
    EXPECT_EQ(outcome.err, report + plain_words);
    EXPECT_EQ(outcome.exit_code, kExitFailure);
    EXPECT_EQ(dir_.Read("MENU.MDF"), menu);
    EXPECT_FALSE(dir_.Exists("MENU.###"));
  }
}

TEST_F(CommandLineRun, AWorkFileThatCannotBeMadeIsReportedAt130AndNothingChanges) {
  dir_.Write("MENU.MDF", "%T\r\n");
  // The work file is first opened in step 130, after measuring, so a directory under its name
  // stops the run there and the replacement is never reached.
  std::filesystem::create_directory("MENU.WRK");
  EXPECT_EQ(Run({"MENU"}).err,
            "Error  75  Occurred @ Line  130 \n"
            "zormel: MENU.WRK: " +
                std::string(std::strerror(EISDIR)) + "\n");
  EXPECT_EQ(Files(), "MENU.MDF=%T\r\n;MENU.WRK=<DIR>;");
}

// Every file system menus live on: with or without hard links and the rename flag, first and
// later rewrites give the same files; the menu file's name never leads nowhere but in a first
// rewrite where there are no hard links.
TEST_F(CommandLineRun, TheReplaceWorksOnEveryFileSystemAndKeepsTheNameWhereItCan) {
  const std::string new_text = "%" + Blanks(34) + "Old" + Blanks(33) + "\r\n";
  for (const bool hard_links : {true, false}) {
    for (const bool rename_flag : {true, false}) {
      for (const bool backup_exists : {false, true}) {
        const std::string what = std::string(hard_links ? "hard links" : "no hard links") +
                                 (rename_flag ? ", rename flag" : ", no rename flag") +
                                 (backup_exists ? ", later rewrite" : ", first rewrite");
        std::filesystem::remove("MENU.###");
        dir_.Write("MENU.MDF", "%Old\r\n");
        if (backup_exists) dir_.Write("MENU.###", "backup");
        FileSystemLike file_system({hard_links, rename_flag});
        ExpectSilentSuccess(Run({"MENU"}, &file_system));
        EXPECT_EQ(Files(), "MENU.###=" + std::string(backup_exists ? "backup" : "%Old\r\n") +
                               ";MENU.MDF=" + new_text + ";")
            << what;
        EXPECT_EQ(file_system.menu_file_went_missing(), !hard_links && !backup_exists) << what;
      }
    }
  }
}

// What is left when the replacement fails: never a file written over, the new text always kept
// as the work file, and the menu file's text under its name wherever the file system allows.
TEST_F(CommandLineRun, FailuresOfTheReplacementEndInTheFatalReportAndLoseNothing) {
  const std::string old_text = "%Old\r\n";
  const std::string new_text = "%" + Blanks(34) + "Old" + Blanks(33) + "\r\n";
  struct Case {
    const char* what;
    bool backup_exists;
    bool menu_read_only;
    bool hard_links;
    int failing_change;  // 0: none fails
    int error;
    std::string report_line;
    std::string plain_words;
    std::string files;
  };
  const Case cases[] = {
      {"read-only menu file beside a backup", true, true, true, 0, 0,
       "File already exists in line 16000 of module ZORMEL   at address 3E80:003A",
       "read-only to DOS (no write permission), or no regular file (a directory, FIFO or device)",
       "MENU.###=backup;MENU.MDF=" + old_text + ";MENU.WRK=" + new_text + ";"},
      {"rename of the work file over the menu file fails", true, false, true, 1, EIO,
       "File already exists in line 16000 of module ZORMEL   at address 3E80:003A",
       std::strerror(EIO), "MENU.###=backup;MENU.MDF=" + old_text + ";MENU.WRK=" + new_text + ";"},
      {"the backup's link fails", false, false, true, 1, EXDEV,
       "Rename across disks in line 16000 of module ZORMEL   at address 3E80:004A",
       std::strerror(EXDEV), "MENU.MDF=" + old_text + ";MENU.WRK=" + new_text + ";"},
      {"the rename after the backup's link fails", false, false, true, 2, EIO,
       "Device I/O error in line 16000 of module ZORMEL   at address 3E80:0039", std::strerror(EIO),
       "MENU.###=" + old_text + ";MENU.MDF=" + old_text + ";MENU.WRK=" + new_text + ";"},
      {"without hard links, the rename to the backup fails", false, false, false, 1, EXDEV,
       "Rename across disks in line 16000 of module ZORMEL   at address 3E80:004A",
       std::strerror(EXDEV), "MENU.MDF=" + old_text + ";MENU.WRK=" + new_text + ";"},
      {"without hard links, the second rename fails", false, false, false, 2, EIO,
       "Device I/O error in line 16000 of module ZORMEL   at address 3E80:0039", std::strerror(EIO),
       "MENU.###=" + old_text + ";MENU.WRK=" + new_text + ";"},
  };
  for (const auto& c : cases) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      ::chmod(entry.path().c_str(), 0644);
      std::filesystem::remove(entry.path());
    }
    dir_.Write("MENU.MDF", old_text);
    if (c.backup_exists) dir_.Write("MENU.###", "backup");
    if (c.menu_read_only) ::chmod("MENU.MDF", 0444);
    FileSystemLike file_system({.hard_links = c.hard_links}, c.failing_change, c.error);
    const Outcome outcome = Run({"MENU"}, &file_system);
    EXPECT_EQ(outcome.out, "\r\n" + c.report_line + "\r\n") << c.what;
    // The cause the runtime's report cannot give, and where the new text is.
    EXPECT_EQ(outcome.err, "zormel: MENU.MDF: not replaced: " + c.plain_words +
                               "; the rewritten text is in MENU.WRK\n")
        << c.what;
    EXPECT_EQ(outcome.exit_code, kExitFailure) << c.what;
    EXPECT_EQ(Files(), c.files) << c.what;
  }
}

// Another program acts on the menu file's names at the last moment before the replace, when
// the run looks at the menu file for the last time.
class ChangedBeforeReplace : public DirectoryCalls {
 public:
  explicit ChangedBeforeReplace(std::function<void()> change) : change_(std::move(change)) {}

  int StatusOf(const DirectoryEntry& entry, struct stat& status) override {
    if (change_ && std::filesystem::path(entry.name).filename() == "MENU.MDF") {
      std::exchange(change_, nullptr)();
    }
    return DirectoryCalls::StatusOf(entry, status);
  }

 private:
  std::function<void()> change_;
};

// Another program acts on a menu file at its replace itself, after the last look: right before
// the first change of names that concerns it.
class ChangedAtReplace : public DirectoryCalls {
 public:
  explicit ChangedAtReplace(std::function<void()> change, std::string menu_file = "MENU.MDF")
      : change_(std::move(change)), menu_file_(std::move(menu_file)) {}

  int Link(const DirectoryEntry& from, const DirectoryEntry& to) override {
    Act(from, to);
    return DirectoryCalls::Link(from, to);
  }
  int Exchange(const DirectoryEntry& one, const DirectoryEntry& other) override {
    Act(one, other);
    return DirectoryCalls::Exchange(one, other);
  }
  int RenameOver(const DirectoryEntry& from, const DirectoryEntry& to) override {
    Act(from, to);
    return DirectoryCalls::RenameOver(from, to);
  }

 private:
  void Act(const DirectoryEntry& one, const DirectoryEntry& other) {
    const auto concerns = [this](const DirectoryEntry& entry) {
      return std::filesystem::path(entry.name).filename() == menu_file_;
    };
    if (change_ && (concerns(one) || concerns(other))) std::exchange(change_, nullptr)();
  }

  std::function<void()> change_;
  std::string menu_file_;
};

void WriteFile(const char* name, std::string_view text, int flags = O_TRUNC) {
  const UniqueFd fd(::open(name, O_WRONLY | O_CREAT | flags, 0644));
  ASSERT_GE(fd.get(), 0) << name;
  ASSERT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// An editor's save, a truncation, an append, a replace or a removal during the rewrite is never
// lost: nothing is replaced, no backup is made, the work file goes, and the run says why. That
// holds up to the replace itself: a change between the last look and the rename is met by a
// look at the menu file once it is swapped aside.
TEST_F(CommandLineRun, WhatChangedDuringTheRewriteIsNotReplaced) {
  const std::string old_text = "%Old\r\n";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string files_without_backup;
    // A removal at the replace itself leaves the name free for the rename, as a removal after
    // the run would.
    bool also_at_replace = true;
  };
  const Case cases[] = {
      {"saved by a new file renamed over it",
       [] {
         WriteFile("MENU.MDF.new", "%Edited\r\n");
         ::rename("MENU.MDF.new", "MENU.MDF");
       },
       "MENU.MDF=%Edited\r\n;"},
      {"saved in place", [] { WriteFile("MENU.MDF", "%Saved\r\n"); }, "MENU.MDF=%Saved\r\n;"},
      {"truncated", [] { ::truncate("MENU.MDF", 0); }, "MENU.MDF=;"},
      {"appended to", [] { WriteFile("MENU.MDF", "*More\r\n", O_APPEND); },
       "MENU.MDF=%Old\r\n*More\r\n;"},
      {"removed", [] { std::filesystem::remove("MENU.MDF"); }, "", false},
  };
  for (const bool at_replace : {false, true}) {
    for (const bool backup_exists : {false, true}) {
      for (const auto& c : cases) {
        if (at_replace && !c.also_at_replace) continue;
        const std::string what = std::string(c.what) + (at_replace ? " at the replace" : "") +
                                 (backup_exists ? ", backup there" : "");
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
          std::filesystem::remove(entry.path());
        }
        dir_.Write("MENU.MDF", old_text);
        if (backup_exists) dir_.Write("MENU.###", "backup");
        ChangedBeforeReplace at_look(c.change);
        ChangedAtReplace at_rename(c.change);
        DirectoryCalls* const calls =
            at_replace ? static_cast<DirectoryCalls*>(&at_rename) : &at_look;
        const Outcome outcome = Run({"MENU"}, calls);
        EXPECT_EQ(outcome.exit_code, kExitFailure) << what;
        EXPECT_EQ(outcome.err,
                  "Error  70  Occurred @ Line  140 \n"
                  "zormel: MENU.MDF: changed by another program during the rewrite; not "
                  "replaced\n")
            << what;
        EXPECT_EQ(Files(), (backup_exists ? "MENU.###=backup;" : "") + c.files_without_backup)
            << what;
      }
    }
  }
}

// A save that opened the menu file before the replace and has not written yet (an editor's open
// that empties the file waits while the swap holds it) is met at the replace all the same: the
// file stays, as the editor will leave it.
TEST_F(CommandLineRun, AMenuFileHeldOpenForWritingAtItsReplaceIsNotReplaced) {
  for (const bool backup_exists : {false, true}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove(entry.path());
    }
    dir_.Write("MENU.MDF", "%Old\r\n");
    if (backup_exists) dir_.Write("MENU.###", "backup");
    if (!testing::LeasesGiven("MENU.MDF")) GTEST_SKIP() << "no leases on this file system";
    UniqueFd editor;
    ChangedAtReplace calls([&] { editor = UniqueFd(::open("MENU.MDF", O_WRONLY | O_CLOEXEC)); });
    const Outcome outcome = Run({"MENU"}, &calls);
    ASSERT_GE(editor.get(), 0);
    EXPECT_EQ(outcome.exit_code, kExitFailure) << backup_exists;
    EXPECT_EQ(outcome.err,
              "Error  70  Occurred @ Line  140 \n"
              "zormel: MENU.MDF: changed by another program during the rewrite; not replaced\n")
        << backup_exists;
    EXPECT_EQ(Files(), std::string(backup_exists ? "MENU.###=backup;" : "") + "MENU.MDF=%Old\r\n;")
        << backup_exists;
  }
}

// An All run passes over a file saved at its replace as over one saved earlier, and goes on.
TEST_F(CommandLineRun, AnAllRunPassesOverAFileSavedAtItsReplace) {
  const std::string rewritten = "%" + Blanks(34) + "Old" + Blanks(33) + "\r\n";
  for (const bool b_has_a_backup : {false, true}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove(entry.path());
    }
    for (const char* name : {"A.MDF", "B.MDF", "C.MDF"}) dir_.Write(name, "%Old\r\n");
    if (b_has_a_backup) dir_.Write("B.###", "backup");
    ChangedAtReplace calls([] { WriteFile("B.MDF", "%Saved\r\n"); }, "B.MDF");
    const Outcome outcome = Run({}, &calls, {.all_without_dialogue = true});
    EXPECT_EQ(outcome.exit_code, kExitFailure);
    EXPECT_EQ(outcome.err,
              "Error  70  Occurred @ Line  140 \n"
              "zormel: B.MDF: changed by another program during the rewrite; not replaced\n"
              "zormel: 2 rewritten, 1 failed\n");
    std::string expected = "A.###=%Old\r\n;A.MDF=" + rewritten + ";";
    if (b_has_a_backup) expected += "B.###=backup;";
    expected += "B.MDF=%Saved\r\n;C.###=%Old\r\n;C.MDF=" + rewritten + ";";
    EXPECT_EQ(Files(), expected);
  }
}

// A directory swapped for another under the run (mv sub sub.old; mv sub.new sub): the run works
// through its handle on the directory it read from, so the file it read is the one it replaces,
// under whatever name its directory has by then, and the other directory's file stays as it is.
TEST_F(CommandLineRun, AFileTheRunNeverReadIsNeverReplaced) {
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory("sub.new");
  dir_.Write("sub/MENU.MDF", "%Read\r\n");
  dir_.Write("sub.new/MENU.MDF", "%Never read\r\n");
  ChangedBeforeReplace swapped([] {
    std::filesystem::rename("sub", "sub.old");
    std::filesystem::rename("sub.new", "sub");
  });
  ExpectSilentSuccess(Run({"sub/MENU"}, &swapped));
  EXPECT_EQ(dir_.Read("sub/MENU.MDF"), "%Never read\r\n");
  EXPECT_FALSE(dir_.Exists("sub/MENU.###"));
  EXPECT_FALSE(dir_.Exists("sub/MENU.WRK"));
  EXPECT_EQ(dir_.Read("sub.old/MENU.MDF"), "%" + Blanks(33) + "Read" + Blanks(33) + "\r\n");
  EXPECT_EQ(dir_.Read("sub.old/MENU.###"), "%Read\r\n");
}

// A backup that comes or is replaced meanwhile is no backup of the text that was read.
TEST_F(CommandLineRun, ABackupThatCameOrChangedDuringTheRewriteStopsTheReplace) {
  const std::string old_text = "%Old\r\n";
  dir_.Write("MENU.MDF", old_text);
  ChangedBeforeReplace came([] { WriteFile("MENU.###", "stranger"); });
  EXPECT_EQ(Run({"MENU"}, &came).exit_code, kExitFailure);
  EXPECT_EQ(Files(), "MENU.###=stranger;MENU.MDF=" + old_text + ";");

  ChangedBeforeReplace replaced([] {
    WriteFile("NEW.###", "other");
    ::rename("NEW.###", "MENU.###");
  });
  EXPECT_EQ(Run({"MENU"}, &replaced).exit_code, kExitFailure);
  EXPECT_EQ(Files(), "MENU.###=other;MENU.MDF=" + old_text + ";");
}

// In a directory others write to, a backup of a third user's is not this file's: a later rewrite
// would delete the only copy of the untouched text.
TEST_F(CommandLineRun, ABackupOfNeitherTheOwnerNorTheUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  constexpr uid_t kStranger = 54321;
  dir_.Write("MENU.MDF", "%Old\r\n");
  dir_.Write("MENU.###", "planted");
  ASSERT_EQ(::chown("MENU.###", kStranger, kStranger), 0);
  const Outcome refused = Run({"MENU"});
  EXPECT_EQ(refused.exit_code, kExitFailure);
  EXPECT_EQ(refused.err,
            "Error  70  Occurred @ Line  140 \n"
            "zormel: MENU.MDF: MENU.### belongs to user 54321, neither the menu file's owner nor "
            "you, so it is not taken as its backup; not replaced\n");
  EXPECT_EQ(Files(), "MENU.###=planted;MENU.MDF=%Old\r\n;");

  // The menu file's owner's backup is its backup, whoever runs the program.
  ASSERT_EQ(::chown("MENU.MDF", kStranger, kStranger), 0);
  ExpectSilentSuccess(Run({"MENU"}));
  EXPECT_EQ(dir_.Read("MENU.###"), "planted");
}

TEST_F(CommandLineRun, ADirectoryInTheBackupsPlaceEndsInTheFatalReport) {
  dir_.Write("MENU.MDF", "plain\r\n");
  std::filesystem::create_directory("MENU.###");
  const Outcome outcome = Run({"MENU"});
  EXPECT_EQ(outcome.out,
            "\r\nFile already exists in line 16000 of module ZORMEL   at address 3E80:003A\r\n");
  // The directory cannot serve as a backup, so the menu file stays in place and the new text stays
  // in the work file.
  EXPECT_EQ(Files(), "MENU.###=<DIR>;MENU.MDF=plain\r\n;MENU.WRK=plain\r\n;");
}

TEST_F(CommandLineRun, TheFatalReportWaitsForAKeyOnlyAtAnAttendedConsole) {
  dir_.Write("MENU.MDF", "plain\r\n");
  std::filesystem::create_directory("MENU.###");
  DirectoryCalls calls;
  files::Channels channels(calls, rewrite::kLockPatience);
  std::ostringstream out, err;
  int waits = 0;
  Program program({.channels = channels,
                   .standard_output = out,
                   .standard_error = err,
                   .wait_for_any_key = [&] { ++waits; }});
  const std::vector<std::string_view> tail = {"MENU"};
  EXPECT_EQ(program.Run(tail), kExitFailure);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(out.str(),
            "\r\nFile already exists in line 16000 of module ZORMEL   at address 3E80:003A\r\n"
            "\r\nHit any key to return to system\r\n");
}

TEST_F(CommandLineRun, BadBytesPassThroughOrAreDroppedAsOnDos) {
  // The length 12 is given because the text holds zero bytes that would end a plain literal.
  // "after" is a literal of its own, as its a would otherwise be read as a hex digit of \x1A.
  const std::string menu = std::string("%T\0i\0t\0l\0e\r\n", 12) +
                           "\xB5\xCD\xDB cp437\r\n"
                           "*\x01\x02\r\n"
                           "before\x1A"
                           "after\r\n";
  dir_.Write("BIN.MDF", menu);
  ExpectSilentSuccess(Run({"bin"}));
  // The zero bytes are gone before the title is centred: 5 characters leave 65 columns, 32 and 33.
  // Reading stops at \x1A, so "after" is lost and "before" gets a line end. The other bytes pass
  // unchanged.
  EXPECT_EQ(dir_.Read("BIN.MDF"), "%" + Blanks(32) + "Title" + Blanks(33) + "\r\n" +
                                      "\xB5\xCD\xDB cp437\r\n* \x01\x02 \r\nbefore\r\n");
}

TEST_F(CommandLineRun, AnOverlongCommandTailFailsInTheStartUp) {
  // Each half is within the limit of 32,767, but joined by a blank they make 40001, so the run
  // fails in step 0 before any file is touched.
  const std::string half(20000, 'n');
  const Outcome outcome = Run({half, half});
  EXPECT_EQ(
      outcome.err,
      "Error  5  Occurred @ Line  0 \nzormel: a command line longer than 32,767 characters\n");
  EXPECT_EQ(outcome.exit_code, kExitFailure);
}

}  // namespace
}  // namespace zormel::run
