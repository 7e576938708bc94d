// The full-screen dialogue of the built program, in a real pseudo-terminal read back through a
// terminal emulator: what the user sees and what happens to the files and the terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/dialogue_screens.hpp"
#include "e2e/dialogue_test.hpp"
#include "e2e/directory_watch.hpp"
#include "e2e/screen_expectations.hpp"
#include "support/blanks.hpp"
#include "support/case_name.hpp"
#include "support/pty_session.hpp"

namespace zormel::e2e {
namespace {

using zormel::testing::CaseName;

using testing::Blanks;

// One menu with a title of 9 characters, a selection written with two blanks after its "*"
// (the widest, 13 with those blanks), an explanation and a line that is copied.
const std::string kMenu =
    "%Main Menu\r\n"
    "*Word\r\n"
    "*  Spreadsheet\r\n"
    "?Pick one\r\n"
    "*Mail\r\n"
    "Plain line\r\n";
const std::string kMenuRewritten = "%" + Blanks(30) + "Main Menu" + Blanks(31) + "\r\n" + "* Word" +
                                   Blanks(9) + " \r\n" + "* Spreadsheet" + Blanks(2) + " \r\n" +
                                   "?" + Blanks(21) + "Pick one" + Blanks(21) + "\r\n" + "* Mail" +
                                   Blanks(9) + " \r\n" + "Plain line\r\n";

class FullScreenTest : public DialogueTest {
 protected:
  PtySession& Start() {
    // The listing of an All run is then written by the program, not by a shell.
    SessionOptions options;
    options.environment = {{"COMSPEC", std::nullopt}};
    session_.emplace(std::move(options));
    return *session_;
  }

  // Starts the program and answers its sign-on screen with Enter.
  void StartAtMainPrompt() {
    PtySession& session = Start();
    ASSERT_TRUE(session.WaitForText(20, 64, "<Enter>")) << session.ScreenText();
    session.Type("\r");
    ASSERT_TRUE(session.WaitForText(9, 18, kMainPrompt)) << session.ScreenText();
  }

  // From the main prompt to the empty file-name field of Selective mode.
  void StartSelective() {
    ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
    session().Type("s");
    ASSERT_TRUE(session().WaitForText(10, 18, kFileNamePrompt)) << session().ScreenText();
  }
};

TEST_F(FullScreenTest, SignOnScreenShowsFrameTitleVersionHelpAndKeyBox) {
  PtySession& session = Start();
  ExpectScreenShows(session, SignOnScreen());
}

struct KeyCase {
  std::string name;
  std::string bytes;

  friend void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }
};

class SignOnKeyTest : public FullScreenTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SignOnKeyTest, AnyKeyClearsTheHelpAreaAndShowsTheMainPrompt) {
  PtySession& session = Start();
  ASSERT_TRUE(session.WaitForText(20, 64, "<Enter>")) << session.ScreenText();
  session.Type(GetParam().bytes);
  ExpectScreenShows(session, MainPromptScreen());
}

INSTANTIATE_TEST_SUITE_P(Keys, SignOnKeyTest,
                         ::testing::Values(KeyCase{"Enter", "\r"}, KeyCase{"Space", " "},
                                           KeyCase{"Esc", "\x1b"}, KeyCase{"F1", "\x1bOP"},
                                           KeyCase{"Up", "\x1b[A"}),
                         CaseName{});

class RefusedKeyTest : public FullScreenTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RefusedKeyTest, LeavesTheMainPromptWaitingForTheNextKey) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type(GetParam().bytes);
  ExpectScreenShows(session(), MainPromptScreen());
  // Still at the prompt: e is taken as Exit, not typed into a field.
  session().Type("e");
  ExpectEndsWith(0);
}

INSTANTIATE_TEST_SUITE_P(Keys, RefusedKeyTest,
                         ::testing::Values(KeyCase{"Enter", "\r"}, KeyCase{"LetterX", "x"},
                                           KeyCase{"Digit", "5"}, KeyCase{"F1", "\x1bOP"},
                                           KeyCase{"Up", "\x1b[A"}),
                         CaseName{});

struct EndingCase {
  std::string name;
  std::string mode_key;
  // Typed at the file-name field of Selective mode; empty when the mode key itself ends.
  std::string field_keys;

  friend void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }
};

class EndingTest : public FullScreenTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, EndsWithZeroAndGivesTheTerminalBackAsItWas) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  ExpectKeysTakenSingly(session().Modes());
  session().Type(GetParam().mode_key);
  if (!GetParam().field_keys.empty()) {
    ExpectScreenShows(session(), FileNameLine());
    session().Type(GetParam().field_keys);
  }
  ExpectEndsWith(0);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingTest,
    ::testing::Values(EndingCase{"LowerCaseE", "e", ""}, EndingCase{"UpperCaseE", "E", ""},
                      EndingCase{"EscOnTheEmptyFileNameField", "s", "\x1b"},
                      EndingCase{"EscAfterTypingAndRubbingOut", "s", "x\x7f\x1b"}),
    CaseName{});

struct SignalCase {
  std::string name;
  int signal_number;
};

class EndingSignalTest : public FullScreenTest, public ::testing::WithParamInterface<SignalCase> {};

// Ended from outside, the program still gives the terminal back as it found it, and the last
// screen stays in view.
TEST_P(EndingSignalTest, GivesTheTerminalBackAndDiesOfTheSignal) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Signal(GetParam().signal_number);
  ExpectEndsWith(128 + GetParam().signal_number);
  // Nothing scrolled: the cursor waits at the start of row 25, below the last screen.
  ExpectScreenShows(session(), MainPromptScreen());
  EXPECT_EQ(session().Cursor(), std::make_pair(25, 1));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM},
                                           SignalCase{"Sighup", SIGHUP},
                                           SignalCase{"Sigsegv", SIGSEGV}),
                         CaseName{});

TEST_F(FullScreenTest, CtrlCAtTheMainPromptBreaksOffWith130) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("\x03");
  EXPECT_TRUE(session().WaitForOutput("*Break*")) << session().Output();
  // Standard input and output are the terminal: the end waits for a key.
  EXPECT_TRUE(session().WaitForOutput("Hit any key to return to system")) << session().Output();
  // Keys typed before the wait are thrown away, so keep typing until one is taken.
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!session().WaitForExit(std::chrono::milliseconds(200)) &&
         std::chrono::steady_clock::now() < give_up) {
    session().Type("x");
  }
  ExpectEndsWith(130);
}

TEST_F(FullScreenTest, GeneralReportStaysOnRow3OfTheBlankScreen) {
  // A command interpreter that cannot be started fails the listing of an All run with error 5.
  session_.emplace(SessionOptions{.arguments = {},
                                  .working_directory = dir_.path(),
                                  .environment = {{"COMSPEC", "/nonexistent/command"}}});
  ASSERT_TRUE(session().WaitForText(20, 64, "<Enter>")) << session().ScreenText();
  session().Type("\r");
  ASSERT_TRUE(session().WaitForText(9, 18, kMainPrompt)) << session().ScreenText();
  session().Type("a");
  ExpectEndsWith(1);
  // The report's screen is left as it is, the cursor at the start of row 25 below it, and then
  // the same in plain words comes on standard error, which scrolls the screen up.
  const std::string output = session().Output();
  const std::string words =
      "zormel: /nonexistent/command: the command interpreter (COMSPEC) cannot be started: No such "
      "file or directory\r\n";
  EXPECT_TRUE(output.ends_with("\x1b[?25h\x1b[25;1H" + words)) << output;
  EXPECT_NE(session().ScreenText().find("Error  5  Occurred @ Line  50 "), std::string::npos)
      << session().ScreenText();
}

TEST_F(FullScreenTest, SelectiveRewritesTheTypedMenuAndKeepsTheOriginal) {
  dir_.Write("menu.mdf", kMenu);
  ASSERT_NO_FATAL_FAILURE(StartSelective());
  ExpectScreenShows(session(), FileNameLine());
  session().Type("menu");
  ASSERT_TRUE(session().WaitForText(10, 47, "menu")) << session().ScreenText();
  session().Type("\r");
  // The file-name line comes back with an empty field once the file is done.
  ASSERT_TRUE(session().WaitUntil([&] {
    return dir_.Exists("menu.###") && Mismatches(session(), FileNameLine()).empty();
  })) << session().ScreenText();
  EXPECT_EQ(dir_.Read("menu.mdf"), kMenuRewritten);
  EXPECT_EQ(dir_.Read("menu.###"), kMenu);
  EXPECT_FALSE(dir_.Exists("menu.wrk"));
  session().Type("\x1b");
  ExpectEndsWith(0);
}

TEST_F(FullScreenTest, EnterOnAnEmptyFileNameGoesBackToTheMainPrompt) {
  ASSERT_NO_FATAL_FAILURE(StartSelective());
  session().Type("\r");
  ExpectScreenShows(session(), MainPromptScreen());
  session().Type("e");
  ExpectEndsWith(0);
}

TEST_F(FullScreenTest, MissingMenuFileIsAnnouncedInABoxThatGoesAwayByItself) {
  ASSERT_NO_FATAL_FAILURE(StartSelective());
  session().Type("nosuch");
  ASSERT_TRUE(session().WaitForText(10, 47, "nosuch")) << session().ScreenText();
  const std::size_t typed = session().Output().size();
  session().Type("\r");
  ExpectScreenShows(session(),
                    MessageBox(19, 30, 21, 73, true, " <Error>  Cannot find NOSUCH.MDF"));
  EXPECT_NE(session().Output().find('\a', typed), std::string::npos) << "no beep";
  // No key is pressed: the pause ends by itself.
  std::vector<Span> after = ErasedBox(19, 30, 21, 73);
  const std::vector<Span> line = FileNameLine();
  after.insert(after.end(), line.begin(), line.end());
  ExpectScreenShows(session(), after);
  session().Type("\x1b");
  ExpectEndsWith(0);
}

TEST_F(FullScreenTest, AllRewritesEveryMenuFileTheLastListedFirst) {
  const std::vector<std::string> stems = {"A", "B", "C"};
  for (const auto& stem : stems) dir_.Write(stem + ".MDF", "%" + stem + "\r\n*Item\r\n");
  DirectoryWatch watch(dir_.path());
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("a");
  ExpectEndsWith(0);

  for (const auto& stem : stems) {
    SCOPED_TRACE(stem);
    // A title of one character: 69 blanks, the odd one to the right.
    EXPECT_EQ(dir_.Read(stem + ".MDF"), "%" + Blanks(34) + stem + Blanks(35) + "\r\n* Item \r\n");
    EXPECT_EQ(dir_.Read(stem + ".###"), "%" + stem + "\r\n*Item\r\n");
    EXPECT_FALSE(dir_.Exists(stem + ".WRK"));
  }
  EXPECT_FALSE(dir_.Exists("PELTOX.WRK"));
  // Too fast to watch on the progress line; the order in which the backups appeared tells.
  std::vector<std::string> backups;
  for (const auto& name : watch.NamesAppeared()) {
    if (name.ends_with(".###")) backups.push_back(name);
  }
  EXPECT_EQ(backups, (std::vector<std::string>{"C.###", "B.###", "A.###"}));
}

TEST_F(FullScreenTest, AllWithoutMenuFilesSaysSoAndGoesBackToTheMainPrompt) {
  dir_.Write("NOTES.TXT", "no menus here\r\n");
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("a");
  ExpectScreenShows(session(), MessageBox(19, 40, 21, 67, false, "< No .mdf Files Found! >"));
  EXPECT_FALSE(dir_.Exists("PELTOX.WRK"));
  std::vector<Span> after = ErasedBox(19, 40, 21, 67);
  const std::vector<Span> prompt = MainPromptScreen();
  after.insert(after.end(), prompt.begin(), prompt.end());
  ExpectScreenShows(session(), after);
  session().Type("e");
  ExpectEndsWith(0);
}

TEST_F(FullScreenTest, CommandLineRunsInATerminalDrawNoScreen) {
  const std::filesystem::path menus = dir_.path() / "menus";
  std::filesystem::create_directory(menus);
  dir_.Write("menus/menu.mdf", kMenu);

  PtySession found({.arguments = {"menu"}, .working_directory = menus, .environment = {}});
  EXPECT_EQ(found.WaitForExit(), 0);
  EXPECT_EQ(found.Output(), "");
  EXPECT_EQ(dir_.Read("menus/menu.mdf"), kMenuRewritten);
  EXPECT_EQ(ModeDifferences(found.ModesAtStart(), found.Modes()), "");

  PtySession missing({.arguments = {"nosuch"}, .working_directory = menus, .environment = {}});
  EXPECT_EQ(missing.WaitForExit(), 1);
  // The DOS line and the same in plain words, no screen; the terminal turns each line feed into
  // carriage return, line feed.
  EXPECT_EQ(missing.Output(),
            " <Error>  Cannot find NOSUCH.MDF\r\nzormel: NOSUCH.MDF: no such file\r\n");
  EXPECT_EQ(ModeDifferences(missing.ModesAtStart(), missing.Modes()), "");
}

TEST_F(FullScreenTest, TheDiffIsColouredOnATerminalUnlessNoColorIsSet) {
  dir_.Write("MENU.MDF", "%T\r\n");
  const std::string removed = "\x1b[31m-%T";
  PtySession coloured({.arguments = {"--diff", "menu"},
                       .working_directory = dir_.path(),
                       .environment = {{"NO_COLOR", std::nullopt}}});
  EXPECT_EQ(coloured.WaitForExit(), 1);
  EXPECT_NE(coloured.Output().find(removed), std::string::npos) << coloured.Output();
  PtySession plain({.arguments = {"--diff", "menu"},
                    .working_directory = dir_.path(),
                    .environment = {{"NO_COLOR", "1"}}});
  EXPECT_EQ(plain.WaitForExit(), 1);
  EXPECT_EQ(plain.Output().find('\x1b'), std::string::npos) << plain.Output();
  EXPECT_NE(plain.Output().find("-%T"), std::string::npos) << plain.Output();
}

TEST_F(FullScreenTest, ResizingRedrawsTheWholeScreen) {
  PtySession& session = Start();
  ExpectScreenShows(session, SignOnScreen());
  session.Resize(60, 20);
  // What the small window shows is the program's own message; back at full size the whole
  // sign-on screen must be drawn again, also the cells the small window cut off.
  session.Resize(80, 25);
  ExpectScreenShows(session, SignOnScreen());
}

}  // namespace
}  // namespace zormel::e2e
