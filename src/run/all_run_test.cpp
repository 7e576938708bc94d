#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/dialogue.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace zormel::run {
namespace {

namespace attr = testing::attributes;
using screen::CellScreen;
using screen::ForegroundMap;
using screen::RowText;
using testing::AllAttributes;
using testing::kEnter;
using namespace std::chrono_literals;

// Columns 18 to 63 are 46 cells, the width to which ExpectedProgressLine pads.
std::string ProgressLine(const CellScreen& screen) { return RowText(screen, 10, 18, 63); }

std::string ExpectedProgressLine(const std::string& name) {
  const std::string text = "        ...working on " + name;
  // The fixed text takes 22 of the 46 characters, so a name may have at most 24; a longer one
  // would wrap the subtraction. For "a" 23 blanks follow, which also shows that nothing of a
  // longer name before it is left.
  return text + std::string(46 - text.size(), ' ');
}

// The name after "Cannot find " on a frame that shows the not-found box, else "".
std::string NotFoundName(const CellScreen& screen) {
  const std::string text = RowText(screen, 20, 32, 72);
  constexpr std::string_view kFixed = " <Error>  Cannot find ";
  if (!text.starts_with(kFixed)) return "";
  const std::string name = text.substr(kFixed.size());
  // The name ends at the first blank; without one, find gives npos and substr takes the whole
  // rest.
  return name.substr(0, name.find(' '));
}

class AllRunTest : public testing::DialogueTest {
 protected:
  // Enter leads on to the prompt and A answers it. Both are only queued here, so this has to come
  // before Run.
  void ChooseAll() {
    terminal_.Type(kEnter);
    terminal_.TypeText("A");
  }

  // An interpreter that writes a work list naming these menu files, whether they exist or not;
  // gives its path, for COMSPEC.
  std::string InterpreterListing(const std::vector<std::string>& stems) {
    std::string lines;
    for (const std::string& stem : stems) {
      // The stem is padded to nine characters, so that the extension starts in the tenth as in a
      // DIR line: "A" gets eight blanks, "D001" five. The doubled backslashes leave \r\n in the
      // script, where printf turns them into CR LF.
      lines += stem + std::string(9 - std::min<std::size_t>(stem.size(), 8), ' ') + "MDF\\r\\n";
    }
    // The lines are printf's format within single quotes, so a stem must hold neither a percent
    // sign nor a quote.
    dir_.Write("interpreter.sh", "#!/bin/sh\nprintf '" + lines + "' > PELTOX.WRK\n");
    chmod("interpreter.sh", 0755);
    return (dir_.path() / "interpreter.sh").string();
  }
};

TEST_F(AllRunTest, RewritesEveryMenuFileAndEndsWithoutReturningToThePrompt) {
  for (const char* name : {"a.mdf", "blongnam.mdf", "c.mdf"}) dir_.Write(name, testing::kSmallMenu);
  dir_.Write("notes.txt", "not a menu");
  ChooseAll();
  // No key is scripted for a prompt after the run: asking for one would fail the test.
  ASSERT_EQ(Run(), kExitNormal);

  for (const char* stem : {"a", "blongnam", "c"}) {
    EXPECT_EQ(dir_.Read(std::string(stem) + ".mdf"), testing::kSmallMenuRewritten) << stem;
    // The text from before the rewrite is kept under the same stem with the extension ###.
    EXPECT_EQ(dir_.Read(std::string(stem) + ".###"), testing::kSmallMenu) << stem;
  }
  EXPECT_EQ(dir_.Read("notes.txt"), "not a menu");
  EXPECT_FALSE(dir_.Exists("PELTOX.WRK"));
  EXPECT_EQ(state().FileCount, 0);
  // a, listed first, comes last, right after the eight characters of blongnam.
  EXPECT_EQ(ProgressLine(last_frame()), ExpectedProgressLine("a"));
  // The name and the ten blanks behind it are written in light cyan.
  EXPECT_EQ(ForegroundMap(last_frame(), 10, 18, 50), std::string(22, 'E') + std::string(11, 'B'));
  // Columns 18 to 39 are the 22 cells of the fixed text, up to where the name begins.
  EXPECT_TRUE(AllAttributes(last_frame(), 10, 18, 39, attr::kYellowOnRed));
}

TEST_F(AllRunTest, ProgressLineShowsANonAsciiNameAsItsCharacters) {
  dir_.Write("\xC3\xA9t\xC3\xA9.mdf", testing::kSmallMenu);
  ChooseAll();
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(dir_.Read("\xC3\xA9t\xC3\xA9.mdf"), testing::kSmallMenuRewritten);
  EXPECT_EQ(ProgressLine(last_frame()), ExpectedProgressLine("\x82t\x82"));
}

TEST_F(AllRunTest, WorksFromTheLastListedToTheFirstAndGoesOnAfterOneThatCannotBeOpened) {
  dir_.Write("a.mdf", testing::kSmallMenu);
  dir_.Write("c.mdf", testing::kSmallMenu);
  // B has no file. The names are listed in capitals while the files are in lower case, so they
  // must be found whatever their case.
  const std::string comspec = InterpreterListing({"A", "B", "C"});
  std::vector<std::string> done_at_box;
  // Looks at the directory at the moment the box is presented; after the run both ### files exist
  // and would no longer tell the order.
  terminal_.on_present = [&](const CellScreen& screen) {
    if (NotFoundName(screen).empty()) return;
    done_at_box.push_back(std::string(dir_.Exists("a.###") ? "A" : "") +
                          (dir_.Exists("c.###") ? "C" : ""));
  };
  ChooseAll();
  ASSERT_EQ(Run(comspec), kExitNormal);

  std::vector<std::string> boxes;
  for (const CellScreen& frame : terminal_.frames()) {
    if (!NotFoundName(frame).empty()) {
      boxes.push_back(NotFoundName(frame));
      EXPECT_EQ(ProgressLine(frame), ExpectedProgressLine("B"));
    }
  }
  EXPECT_EQ(boxes, std::vector<std::string>{"B.MDF"});
  // The single entry "C" means that c.mdf was done and a.mdf still to come when the box for B
  // showed.
  EXPECT_EQ(done_at_box, std::vector<std::string>{"C"});
  EXPECT_EQ(dir_.Read("a.mdf"), testing::kSmallMenuRewritten);
  EXPECT_EQ(terminal_.beeps(), 1);
}

// Linux names on the progress line: UTF-8 shown by its characters, not by the glyphs of its
// bytes, and a long one cut to end at the box's frame.
TEST_F(AllRunTest, TheProgressLineShowsAnyNameReadablyInsideTheBox) {
  const std::string long_stem = "a_menu_with_a_long_name_indeed";
  const std::string comspec =
      InterpreterListing({long_stem, "caf\xC3\xA9\xE2\x82\xAC", "bad\xFF\x07x"});
  ChooseAll();
  ASSERT_EQ(Run(comspec), kExitNormal);

  std::vector<std::string> names_shown;
  for (const CellScreen& frame : terminal_.frames()) {
    // Each name fails to open; its box comes while its progress line is up. The long name
    // does not fit in the box and goes on below, so the box is told by its fixed text.
    if (RowText(frame, 20, 32, 53) != " <Error>  Cannot find ") continue;
    const std::string line = ProgressLine(frame);
    names_shown.push_back(line.substr(22, line.find_last_not_of(' ') - 21));
    // The frame of the prompt box stays whole beside it.
    EXPECT_EQ(RowText(frame, 10, 64, 64), "\xB3");
  }
  // The euro sign has no glyph on the PC, nor have the bytes that are no UTF-8; the bell
  // would ring rather than show.
  EXPECT_EQ(names_shown,
            (std::vector<std::string>{"bad??x", "caf\x82?", "a_menu_with_a_long_na..."}));
}

TEST_F(AllRunTest, MoreThan64MenuFilesAreAllRewritten) {
  char name[16];
  for (int i = 0; i < 70; ++i) {
    std::snprintf(name, sizeof name, "m%02d.mdf", i);
    dir_.Write(name, testing::kSmallMenu);
  }
  ChooseAll();
  ASSERT_EQ(Run(), kExitNormal);

  for (int i = 0; i < 70; ++i) {
    std::snprintf(name, sizeof name, "m%02d.mdf", i);
    EXPECT_EQ(dir_.Read(name), testing::kSmallMenuRewritten) << name;
  }
  EXPECT_LE(state().FileCount, ProgramState::kFileListSize);
  // Names held here must all have been taken by the end of the run.
  EXPECT_TRUE(state().NamesAside.empty());
}

TEST_F(AllRunTest, MoreThan64NamesAreEachTakenOnceInTheReverseOrderOfTheListing) {
  // None of the files exists, so each name shows a box of its own.
  std::vector<std::string> listed;
  std::vector<std::string> expected;
  char name[16];
  // 130 is twice 64 and two more, so the 64 names of the test's title are exceeded more than once.
  for (int i = 0; i < 130; ++i) {
    std::snprintf(name, sizeof name, "D%03d", i);
    listed.emplace_back(name);
    // Putting each name in front builds the reverse order: D129.MDF comes first and D000.MDF last.
    expected.insert(expected.begin(), std::string(name) + ".MDF");
  }
  const std::string comspec = InterpreterListing(listed);
  ChooseAll();
  ASSERT_EQ(Run(comspec), kExitNormal);

  std::vector<std::string> boxes;
  for (const CellScreen& frame : terminal_.frames()) {
    if (!NotFoundName(frame).empty()) boxes.push_back(NotFoundName(frame));
  }
  // Comparing the whole sequence finds a name that is missing, taken twice or out of order.
  EXPECT_EQ(boxes, expected);
}

TEST_F(AllRunTest, NoMenuFilesShowsTheNoFilesBoxAndGoesBackToThePrompt) {
  // A file with another extension, so that the directory is not empty but still offers no menu
  // file.
  dir_.Write("notes.txt", "");
  ChooseAll();
  terminal_.TypeText("e");
  ASSERT_EQ(Run(), kExitNormal);

  const auto& frames = terminal_.frames();
  // The box is gone by the last frame, so it is searched for among all of them.
  const auto box = std::find_if(frames.begin(), frames.end(), [](const CellScreen& frame) {
    return RowText(frame, 20, 42, 65) == "< No .mdf Files Found! >";
  });
  ASSERT_NE(box, frames.end());
  EXPECT_TRUE(AllAttributes(*box, 20, 42, 65, attr::kBlackOnCyan));
  EXPECT_EQ(RowText(*box, 19, 40, 42), " \xDA\xC4");
  EXPECT_EQ(terminal_.beeps(), 1);
  // The cells checked are rows 19 to 21, columns 40 to 67, together with the same block moved one
  // row down and two columns right, as a box and its shadow would cover. That is why row 19 ends
  // two columns early and row 22 starts two columns late. All of it must be cleared again.
  for (int row = 19; row <= 22; ++row) {
    EXPECT_TRUE(AllAttributes(last_frame(), row, row == 22 ? 42 : 40, row == 19 ? 67 : 69,
                              attr::kBlueOnBlue));
  }
  EXPECT_EQ(RowText(last_frame(), 9, 18, 59), "{S}elective or {A}ll .mdf Files, {E}xit: _");
  EXPECT_FALSE(dir_.Exists("PELTOX.WRK"));
  // The typed "e" is stored as a capital.
  EXPECT_EQ(state().RunMode, "E");
  EXPECT_EQ(state().FileCount, 0);
}

// One key has to do both: no other is scripted, so the key that ends the box must still be there
// for the prompt to read.
TEST_F(AllRunTest, AKeyDuringTheNoFilesBoxEndsItAndAnswersThePrompt) {
  ChooseAll();
  terminal_.Type("e", 500ms);
  ASSERT_EQ(Run(), kExitNormal);
  EXPECT_LT(terminal_.elapsed(), 1s);
  EXPECT_EQ(state().RunMode, "E");
}

TEST_F(AllRunTest, AnInterpreterWritesTheWorkList) {
  dir_.Write("MENU.MDF", testing::kSmallMenu);
  dir_.Write("other.mdf", testing::kSmallMenu);
  // The script exits without a work list unless it is called with /C and exactly this DIR command,
  // so the rewritten files also prove the arguments. Its listing has the header, directory, total
  // and free-space lines of a real DIR, and the work list itself, none of which may be taken for a
  // menu file.
  dir_.Write("interpreter.sh",
             "#!/bin/sh\n"
             "[ \"$1\" = /C ] && [ \"$2\" = 'DIR *.* > PELTOX.WRK' ] || exit 1\n"
             "printf '\\r\\n Volume in drive C is MS-DOS_6\\r\\n"
             " Volume Serial Number is 1A2B-3C4D\\r\\n Directory of C:\\\\MENUS\\r\\n\\r\\n"
             ".            <DIR>        03-12-94   9:05a\\r\\n"
             "MENU     MDF            13 03-12-94   9:05a\\r\\n"
             "OTHER    MDF            13 03-12-94   9:05a\\r\\n"
             "PELTOX   WRK             0 03-12-94   9:06a\\r\\n"
             "        3 file(s)             26 bytes\\r\\n"
             "                       12,345,678 bytes free\\r\\n' > PELTOX.WRK\n");
  chmod("interpreter.sh", 0755);
  ChooseAll();
  ASSERT_EQ(Run((dir_.path() / "interpreter.sh").string()), kExitNormal);

  EXPECT_EQ(dir_.Read("MENU.MDF"), testing::kSmallMenuRewritten);
  EXPECT_EQ(dir_.Read("other.mdf"), testing::kSmallMenuRewritten);
  EXPECT_FALSE(dir_.Exists("PELTOX.WRK"));
  // MENU is listed before OTHER and is therefore the last one worked on.
  EXPECT_EQ(ProgressLine(last_frame()), ExpectedProgressLine("MENU"));
}

// The program's own listing: whatever a run before left at the work list's name, and a disk
// that fills up while it is written.
TEST(OwnWorkList, ReplacesALeftoverAndFailsAsTheWorkListLeavingNoneBehind) {
  struct Case {
    const char* what;
    std::function<void(const testing::TempDir&)> make;
    bool disk_full;
    std::string report;  // empty: the run rewrites the menu file
    bool work_list_left;
  };
  const Case cases[] = {
      {"a read-only work list",
       [](const testing::TempDir& dir) {
         dir.Write("PELTOX.WRK", "MENU     MDF\r\nGONE     MDF\r\n");
         ::chmod("PELTOX.WRK", 0444);
       },
       false, "", false},
      {"a link as the work list",
       [](const testing::TempDir& dir) {
         dir.Write("elsewhere.txt", "kept");
         ASSERT_EQ(::symlink("elsewhere.txt", "PELTOX.WRK"), 0);
       },
       false, "", false},
      {"a directory as the work list",
       [](const testing::TempDir&) { std::filesystem::create_directory("PELTOX.WRK"); }, false,
       "Error  75  Occurred @ Line  60 ", true},
      {"a full disk", [](const testing::TempDir&) {}, true, "Error  61  Occurred @ Line  60 ",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::TempDir dir;
    dir.Write("menu.mdf", testing::kSmallMenu);
    c.make(dir);
    std::optional<testing::FileSizeLimit> limit;
    if (c.disk_full) limit.emplace(0);
    const testing::DialogueRun run = testing::RunWithDialogue({kEnter, "a"});
    limit.reset();
    if (c.report.empty()) {
      EXPECT_EQ(run.exit_code, kExitNormal);
      EXPECT_EQ(dir.Read("menu.mdf"), testing::kSmallMenuRewritten);
    } else {
      EXPECT_EQ(run.exit_code, kExitFailure);
      ASSERT_FALSE(run.frames.empty());
      EXPECT_EQ(RowText(run.frames.back(), 3, 1, static_cast<int>(c.report.size())), c.report);
      EXPECT_EQ(dir.Read("menu.mdf"), testing::kSmallMenu);
    }
    EXPECT_EQ(dir.Exists("PELTOX.WRK"), c.work_list_left);
    if (dir.Exists("elsewhere.txt")) {
      EXPECT_EQ(dir.Read("elsewhere.txt"), "kept");
    }
  }
}

// The next file is read and written while the work file before it is synced; when the file
// before fails, the run ends as if the next had never been looked at, from the report on.
TEST_F(AllRunTest, AFailureAfterTheWorkFileLeavesTheNextFileUntouchedFromTheReportOn) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  for (const char* name : {"a.mdf", "b.mdf", "c.mdf"}) dir_.Write(name, testing::kSmallMenu);
  // Nobody's backup: c, taken first, is refused at step 140, after its work file is written.
  dir_.Write("c.###", "planted");
  ASSERT_EQ(::chown("c.###", 54321, 54321), 0);
  std::vector<std::string> seen_beside_the_report;
  terminal_.on_present = [&](const CellScreen& screen) {
    if (!RowText(screen, 3, 1, 5).starts_with("Error")) return;
    for (const char* name : {"b.wrk", "b.###", "a.wrk"}) {
      if (dir_.Exists(name)) seen_beside_the_report.emplace_back(name);
    }
  };
  ChooseAll();
  ASSERT_EQ(Run(), kExitFailure);

  EXPECT_EQ(RowText(last_frame(), 3, 1, 31), "Error  70  Occurred @ Line  140");
  EXPECT_EQ(seen_beside_the_report, std::vector<std::string>{});
  for (const char* name : {"a.mdf", "b.mdf", "c.mdf"}) {
    EXPECT_EQ(dir_.Read(name), testing::kSmallMenu) << name;
  }
  for (const char* name : {"a.wrk", "b.wrk", "c.wrk", "a.###", "b.###"}) {
    EXPECT_FALSE(dir_.Exists(name)) << name;
  }
}

struct InterpreterFailure {
  std::string name;
  std::string comspec;
  std::string report;
};

class InterpreterFailureTest : public AllRunTest,
                               public ::testing::WithParamInterface<InterpreterFailure> {};

// No menu file is needed, since the run ends before one would be opened.
TEST_P(InterpreterFailureTest, EndsWithTheGeneralReport) {
  ChooseAll();
  ASSERT_EQ(Run(GetParam().comspec), kExitFailure);
  EXPECT_EQ(RowText(last_frame(), 3, 1, static_cast<int>(GetParam().report.size())),
            GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Interpreters, InterpreterFailureTest,
                         ::testing::Values(InterpreterFailure{"CannotBeStarted", "/nonexistent",
                                                              "Error  5  Occurred @ Line  50 "},
                                           InterpreterFailure{"WritesNoWorkList", "/bin/true",
                                                              "Error  53  Occurred @ Line  60 "}),
                         testing::CaseName());

}  // namespace
}  // namespace zormel::run
