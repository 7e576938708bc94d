// The dialogue on the terminals and locales a Linux user has: colour and monochrome, UTF-8 and
// plain, a locale that is named but not installed, a terminal that cannot move its cursor, one
// that is too small, and a stop and continue from the shell.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/dialogue_screens.hpp"
#include "e2e/screen_expectations.hpp"
#include "support/pty_session.hpp"
#include "support/sgr_parameters.hpp"
#include "support/temp_dir.hpp"

namespace zormel::e2e {
namespace {

using zormel::testing::TempDir;

// The first three fields set up the program's environment; the last two say what is expected of it
// there.
struct TerminalCase {
  std::string term;
  std::string locale;
  bool no_colour;
  bool colour;  // the screen comes in colour
  bool utf8;    // the frames come as their UTF-8 glyphs

  // GoogleTest finds this by argument-dependent lookup and prints the parameter with it when a
  // case fails.
  friend void PrintTo(const TerminalCase& terminal, std::ostream* out) {
    *out << terminal.term << " " << terminal.locale << (terminal.no_colour ? " NO_COLOR" : "");
  }
};

// GoogleTest accepts only letters, digits and underscores here, and names must be unique. The case
// xterm-256color, C.UTF-8 with NO_COLOR becomes xterm_256color_C_UTF_8_NoColor.
std::string CaseName(const ::testing::TestParamInfo<TerminalCase>& info) {
  std::string name =
      info.param.term + "_" + info.param.locale + (info.param.no_colour ? "_NoColor" : "");
  for (char& c : name) {
    // isalnum is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// en_US.UTF-8 stands for a locale a user's login names and this machine may well not have.
std::vector<TerminalCase> TerminalCases() {
  std::vector<TerminalCase> cases;
  // Five terminals, three locales and NO_COLOR off or on make 30 cases.
  for (const char* term : {"xterm-256color", "screen", "linux", "vt100", "vt220"}) {
    const bool has_colours = std::string(term) != "vt100" && std::string(term) != "vt220";
    for (const char* locale : {"C.UTF-8", "C", "en_US.UTF-8"}) {
      for (const bool no_colour : {false, true}) {
        // Colour needs both a terminal that has it and no NO_COLOR: "linux" with NO_COLOR is
        // expected in monochrome. UTF-8 frames are expected for every locale here but "C", so also
        // where en_US.UTF-8 is not installed.
        cases.push_back(
            {term, locale, no_colour, has_colours && !no_colour, std::string(locale) != "C"});
      }
    }
  }
  return cases;
}

// What a locale without UTF-8 shows for the glyphs of the dialogue's screens.
char32_t AsciiStandIn(char32_t glyph) {
  switch (glyph) {
    case U'╔':
    case U'╗':
    case U'╝':
    case U'╚':
    case U'┌':
    case U'┐':
    case U'┘':
    case U'└':
    case U'╡':
    case U'╞':
      return U'+';
    case U'═':
      return U'=';
    case U'─':
      return U'-';
    case U'║':
    case U'│':
      return U'|';
    case U'►':
      return U'>';
    default:
      return glyph;
  }
}

// Takes the spans by value, so the glyphs are exchanged in a copy and the caller's expectation is
// left as it was.
std::vector<Span> InGlyphsOf(const TerminalCase& terminal, std::vector<Span> spans) {
  if (terminal.utf8) return spans;
  for (Span& span : spans) {
    for (char32_t& glyph : span.text) glyph = AsciiStandIn(glyph);
  }
  return spans;
}

// One sampled cell of a monochrome screen, where attributes take the place of colours; `what`
// names the cell in a failure.
struct Attributes {
  int row;
  int column;
  const char* what;
  bool bold;
  bool underline;
  bool reverse;
  bool blink;
};

// The monochrome screen: boxes in reverse against the plain ground, shadows and the key box
// underlined, bright text bold, hot keys underlined, the <Enter> blinking.
const Attributes kSignOnAttributes[] = {
    {1, 2, "frame", true, false, false, false},
    {2, 3, "ground", false, false, false, false},
    {4, 32, "title", true, false, true, false},
    {4, 27, "title box", false, false, true, false},
    {4, 51, "title box's shadow", false, true, false, false},
    {6, 30, "title box's shadow below", false, true, false, false},
    {10, 14, "help text", false, false, true, false},
    {23, 10, "help box's shadow", false, true, false, false},
    {20, 64, "<Enter>", true, true, false, true},
    {20, 62, "key box", false, true, false, false},
    {24, 22, "version label", false, false, true, false},
    {25, 1, "row 25", false, false, false, false},
};
// The prompt starts with its brace at column 18 of row 9. Hot keys differ from the text around
// them only by the underline, and the plain cell in row 15 shows that nothing of the help box is
// left there.
const Attributes kMainPromptAttributes[] = {
    {9, 18, "brace", true, false, true, false},
    {9, 19, "hot key S", true, true, true, false},
    {9, 21, "prompt text", true, false, true, false},
    {9, 34, "hot key A", true, true, true, false},
    {9, 52, "hot key E", true, true, true, false},
    {12, 20, "prompt box's shadow", false, true, false, false},
    {15, 30, "cleared help area", false, false, false, false},
};

// Looks at the cells once, without waiting, so the caller must first have waited for the screen in
// question. The array's length is deduced from the argument.
template <std::size_t kCount>
void ExpectAttributes(PtySession& session, const Attributes (&cells)[kCount]) {
  for (const Attributes& wanted : cells) {
    SCOPED_TRACE(wanted.what);
    const Cell cell = session.CellAt(wanted.row, wanted.column);
    EXPECT_EQ(cell.bold, wanted.bold);
    EXPECT_EQ(cell.underline, wanted.underline);
    EXPECT_EQ(cell.reverse, wanted.reverse);
    EXPECT_EQ(cell.blink, wanted.blink);
  }
}

class TerminalTypeTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalTypeTest, SignOnAndMainPromptAreRightCellByCell) {
  const TerminalCase& terminal = GetParam();
  const TempDir dir;
  SessionOptions options;
  options.working_directory = dir.path();
  options.environment = {
      {"TERM", terminal.term},
      {"LANG", terminal.locale},
      {"LC_ALL", terminal.locale},
      {"NO_COLOR", terminal.no_colour ? std::optional<std::string>("1") : std::nullopt}};
  PtySession session(options);
  ASSERT_TRUE(session.WaitForText(20, 64, "<Enter>")) << session.ScreenText();
  // A frame may arrive in pieces; its last row comes last.
  ASSERT_TRUE(session.WaitForText(24, 79, terminal.utf8 ? "╝" : "+")) << session.ScreenText();
  if (terminal.colour) {
    ExpectScreenShows(session, InGlyphsOf(terminal, SignOnScreen()));
  } else {
    ExpectScreenShows(session, {{1, 2, std::u32string(1, terminal.utf8 ? U'╔' : U'+'), 15, 0}});
    ExpectAttributes(session, kSignOnAttributes);
  }

  session.Type("\r");
  ASSERT_TRUE(session.WaitForText(9, 18, kMainPrompt)) << session.ScreenText();
  // The version label gives way to the frame on row 24, the last row the change draws.
  ASSERT_TRUE(session.WaitForText(24, 20, terminal.utf8 ? "═" : "=")) << session.ScreenText();
  if (terminal.colour) {
    ExpectScreenShows(session, InGlyphsOf(terminal, MainPromptScreen()));
  } else {
    ExpectAttributes(session, kMainPromptAttributes);
  }

  session.Type("e");
  EXPECT_EQ(session.WaitForExit(), 0) << session.ScreenText();
  const std::string output = session.Output();
  EXPECT_EQ(output.find("$<"), std::string::npos) << "padding written as text";
  if (!terminal.colour) {
    EXPECT_EQ(testing::FirstColourParameter(output), 0) << "a colour";
  }
  // The last screen stays where it was drawn, the cursor at the start of row 25 below it.
  EXPECT_TRUE(session.WaitForText(9, 18, kMainPrompt)) << session.ScreenText();
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
  EXPECT_EQ(ModeDifferences(session.ModesAtStart(), session.Modes()), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalTypeTest, ::testing::ValuesIn(TerminalCases()),
                         CaseName);

// Shared by the tests that need a menu file on disk, to tell whether a run took place: a run
// leaves a .### file beside it.
const std::string kMenu = "%Menu\r\n*Item\r\n";

// The same terminal type is tried twice: without arguments the program needs the dialogue and ends
// with code 1, while with a file name it never needs the screen and ends with 0.
TEST(DumbTerminalTest, IsRefusedInOnePlainLineAndCommandLineRunsStillWork) {
  const TempDir dir;
  dir.Write("menu.mdf", kMenu);
  PtySession refused(
      {.arguments = {}, .working_directory = dir.path(), .environment = {{"TERM", "dumb"}}});
  EXPECT_EQ(refused.WaitForExit(), 1);
  // The terminal turns the line feed into carriage return, line feed.
  EXPECT_EQ(refused.Output(),
            "zormel: the terminal type \"dumb\" cannot move the cursor, and the full-screen "
            "dialogue needs a screen terminal; give a menu file name to rewrite it without "
            "one\r\n");
  // The refusal must leave the terminal's modes untouched as well.
  EXPECT_EQ(ModeDifferences(refused.ModesAtStart(), refused.Modes()), "");

  PtySession command_line(
      {.arguments = {"menu"}, .working_directory = dir.path(), .environment = {{"TERM", "dumb"}}});
  EXPECT_EQ(command_line.WaitForExit(), 0);
  EXPECT_EQ(command_line.Output(), "");
  // A run leaves the original bytes of menu.mdf under this name, so finding them proves that the
  // command line did its work in silence.
  EXPECT_EQ(dir.Read("menu.###"), kMenu);
}

// The name has no terminal description to go by, yet the sign-on must match the colour screen in
// full.
TEST(UnknownTerminalTest, GetsThePlainAnsiScreen) {
  PtySession session({.arguments = {},
                      .working_directory = {},
                      .environment = {{"TERM", "zormel-no-such-terminal"}}});
  ExpectScreenShows(session, SignOnScreen());
  // Enter and the e arrive together, so the program must keep the second key for the main prompt
  // instead of dropping it with the first.
  session.Type("\re");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(TooSmallTerminalTest, KeysTypedDuringTheMessageChangeNothing) {
  const TempDir dir;
  dir.Write("MENU.MDF", kMenu);
  PtySession session({.arguments = {},
                      .working_directory = dir.path(),
                      .environment = {},
                      .columns = 70,
                      .rows = 20});
  ASSERT_TRUE(session.WaitForText(2, 1, "70 x 20.")) << session.ScreenText();
  EXPECT_EQ(session.RowText(1).substr(0, 68),
            "ZORMEL needs a terminal of at least 80 x 24 characters; this one has");
  EXPECT_EQ(session.RowText(2).substr(0, 50), "70 x 20. Make it larger, or press Ctrl+C to leave.");
  // x would end the sign-on wait and a would start an All run.
  session.Type("xa");
  // The message for a new size is drawn only after everything typed before it was read.
  session.Resize(75, 22);
  ASSERT_TRUE(session.WaitForText(2, 1, "75 x 22.")) << session.ScreenText();

  session.Resize(80, 25);
  ExpectScreenShows(session, SignOnScreen());
  session.Type("\r");
  ExpectScreenShows(session, MainPromptScreen());
  session.Type("e");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(dir.Read("MENU.MDF"), kMenu);
  EXPECT_FALSE(dir.Exists("MENU.###"));
}

TEST(TooSmallTerminalTest, CtrlCStillBreaks) {
  PtySession session(
      {.arguments = {}, .working_directory = {}, .environment = {}, .columns = 80, .rows = 23});
  ASSERT_TRUE(session.WaitForText(1, 1, "ZORMEL needs")) << session.ScreenText();
  session.Type("\x03");
  EXPECT_TRUE(session.WaitForOutput("*Break*")) << session.Output();
}

// The last bytes a stopping program wrote may still be on their way when the stop is seen.
bool EndsWithTheCursorShownOnRow25(PtySession& session) {
  return session.WaitUntil([&] { return session.Output().ends_with("\x1b[?25h\x1b[25;1H"); });
}

TEST(JobControlTest, StopGivesTheTerminalBackAndContinueRedrawsTheWholeScreen) {
  PtySession session;
  ASSERT_TRUE(session.WaitForText(20, 64, "<Enter>")) << session.ScreenText();
  session.Type("\r");
  ExpectScreenShows(session, MainPromptScreen());

  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitForStop()) << session.ScreenText();
  EXPECT_EQ(ModeDifferences(session.ModesAtStart(), session.Modes()), "");
  EXPECT_TRUE(EndsWithTheCursorShownOnRow25(session)) << "cursor hidden or misplaced";
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));

  // The shell's own lines meanwhile, then the job goes on.
  session.WriteAsAnotherProgram("\x1b[H\x1b[2J[1]+  Stopped   zormel\r\n$ fg\r\n");
  session.Signal(SIGCONT);
  ExpectScreenShows(session, MainPromptScreen());
  ExpectScreenShows(session, {{1, 2, U"╔", kYellow, kBlue}});
  ExpectKeysTakenSingly(session.Modes());
  session.Type("e");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(ModeDifferences(session.ModesAtStart(), session.Modes()), "");
}

// Ctrl+Z typed stops the program as at any Linux program, although the dialogue takes every
// key itself.
TEST(JobControlTest, CtrlZTypedStopsAndFgRedrawsTheWholeScreen) {
  PtySession session;
  ASSERT_TRUE(session.WaitForText(20, 64, "<Enter>")) << session.ScreenText();
  session.Type("\x1a");
  ASSERT_TRUE(session.WaitForStop()) << session.ScreenText();
  EXPECT_EQ(ModeDifferences(session.ModesAtStart(), session.Modes()), "");
  EXPECT_TRUE(EndsWithTheCursorShownOnRow25(session)) << "cursor hidden or misplaced";

  session.WriteAsAnotherProgram("\x1b[H\x1b[2J[1]+  Stopped   zormel\r\n$ fg\r\n");
  session.Signal(SIGCONT);
  // Still the sign-on screen, whole: Ctrl+Z was no key that could end its wait.
  ExpectScreenShows(session, SignOnScreen());
  ExpectKeysTakenSingly(session.Modes());
  session.Type("\r");
  ExpectScreenShows(session, MainPromptScreen());
  session.Type("e");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(ModeDifferences(session.ModesAtStart(), session.Modes()), "");
}

}  // namespace
}  // namespace zormel::e2e
