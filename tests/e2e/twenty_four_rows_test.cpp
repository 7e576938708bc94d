// The dialogue in a terminal of 80 x 24, the size most terminal windows open with: every screen
// whole, and whatever comes after the last screen on new lines below it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/dialogue_screens.hpp"
#include "e2e/dialogue_test.hpp"
#include "e2e/screen_expectations.hpp"
#include "support/pty_session.hpp"

namespace zormel::e2e {
namespace {

constexpr int kRows = 24;
// What the end leaves: the cursor shown at the start of row 24.
constexpr std::string_view kCursorOnRow24 = "\x1b[?25h\x1b[24;1H";

// The spans a line higher, as the screen shows them once the terminal has scrolled by one; those
// that scrolled off are gone.
std::vector<Span> OneLineUp(const std::vector<Span>& spans) {
  std::vector<Span> moved;
  for (Span span : spans) {
    if (--span.row >= 1) moved.push_back(std::move(span));
  }
  return moved;
}

std::vector<Span> Joined(std::vector<Span> spans, const std::vector<Span>& more) {
  spans.insert(spans.end(), more.begin(), more.end());
  return spans;
}

class TwentyFourRowsTest : public DialogueTest {
 protected:
  PtySession& Start(std::optional<std::string> comspec = std::nullopt) {
    session_.emplace(SessionOptions{.arguments = {},
                                    .working_directory = dir_.path(),
                                    .environment = {{"COMSPEC", std::move(comspec)}},
                                    .columns = 80,
                                    .rows = kRows});
    return *session_;
  }

  void StartAtMainPrompt(std::optional<std::string> comspec = std::nullopt) {
    PtySession& session = Start(std::move(comspec));
    ExpectScreenShows(session, SignOnScreen());
    session.Type("\r");
    ExpectScreenShows(session, MainPromptScreen());
  }

  // The last screen stays, one line up: its frame's bottom row was kept on row 23 and the
  // cursor waits on the new, empty row 24.
  void ExpectLastScreenKept(const std::vector<Span>& last_screen) {
    ExpectScreenShows(session(), OneLineUp(last_screen));
    EXPECT_EQ(session().RowText(kRows), std::string(80, ' '));
    EXPECT_EQ(session().Cursor(), std::make_pair(kRows, 1));
    EXPECT_EQ(ModeDifferences(session().ModesAtStart(), session().Modes()), "");
  }
};

TEST_F(TwentyFourRowsTest, SignOnMainPromptFileNameLineAndTheirEnd) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("s");
  const std::vector<Span> selective = Joined(MainPromptScreen(), FileNameLine());
  ExpectScreenShows(session(), FileNameLine());
  session().Type("\x1b");
  EXPECT_EQ(session().WaitForExit(), 0) << session().ScreenText();
  EXPECT_TRUE(session().Output().ends_with(std::string(kCursorOnRow24) + "\r\n"));
  // The prompt row 10 holds the file-name line now, not the empty row the prompt screen has.
  std::vector<Span> last_screen;
  for (const Span& span : selective) {
    if (span.row != 10 || span.column >= 18) last_screen.push_back(span);
  }
  ExpectLastScreenKept(Joined(last_screen, FileNameLine()));
}

TEST_F(TwentyFourRowsTest, MessageBoxesFitAboveTheFrame) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("a");
  ExpectScreenShows(session(), MessageBox(19, 40, 21, 67, false, "< No .mdf Files Found! >"));
  ExpectScreenShows(session(), Joined(ErasedBox(19, 40, 21, 67), MainPromptScreen()));
  session().Type("s");
  ExpectScreenShows(session(), FileNameLine());
  session().Type("nosuch\r");
  ExpectScreenShows(session(),
                    MessageBox(19, 30, 21, 73, true, " <Error>  Cannot find NOSUCH.MDF"));
  ExpectScreenShows(session(), Joined(ErasedBox(19, 30, 21, 73), FileNameLine()));
  session().Type("\x1b");
  EXPECT_EQ(session().WaitForExit(), 0) << session().ScreenText();
}

TEST_F(TwentyFourRowsTest, AllRunLeavesItsLastProgressLine) {
  for (const char* stem : {"A", "B"}) dir_.Write(std::string(stem) + ".MDF", "%T\r\n*Item\r\n");
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("a");
  EXPECT_EQ(session().WaitForExit(), 0) << session().ScreenText();
  EXPECT_TRUE(dir_.Exists("A.###"));
  EXPECT_TRUE(dir_.Exists("B.###"));
  std::vector<Span> last_screen;
  for (const Span& span : MainPromptScreen()) {
    if (span.row != 10) last_screen.push_back(span);
  }
  // A, listed first, is the last name worked on.
  last_screen.push_back({10, 18, Ascii("        ...working on "), kYellow, kRed});
  last_screen.push_back({10, 40, Ascii("A"), kLightCyan, kRed});
  ExpectLastScreenKept(last_screen);
}

TEST_F(TwentyFourRowsTest, GeneralReportThenItsPlainWordsBelow) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt("/nonexistent/command"));
  session().Type("a");
  EXPECT_EQ(session().WaitForExit(), 1) << session().ScreenText();
  // Row 24 of the report's screen is blank, so the words start there without a scroll first.
  const std::string words =
      "zormel: /nonexistent/command: the command interpreter (COMSPEC) cannot be started: No such "
      "file or directory\r\n";
  EXPECT_TRUE(session().Output().ends_with(std::string(kCursorOnRow24) + words))
      << session().Output();
  // The words took two rows and the line feed one more: the report went up by two.
  EXPECT_EQ(session().RowText(1).substr(0, 30), "Error  5  Occurred @ Line  50 ");
  EXPECT_EQ(session().RowText(22).substr(0, 32), "zormel: /nonexistent/command: th");
  EXPECT_EQ(ModeDifferences(session().ModesAtStart(), session().Modes()), "");
}

TEST_F(TwentyFourRowsTest, FatalReportHitAnyKeyAndPlainWordsGoBelowTheLastScreen) {
  dir_.Write("MENU.MDF", "%T\r\n");
  // A backup that cannot be opened: the first-time branch then finds its name taken.
  std::filesystem::create_directory(dir_.path() / "MENU.###");
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("s");
  ExpectScreenShows(session(), FileNameLine());
  session().Type("menu\r");
  ASSERT_TRUE(session().WaitForOutput("Hit any key to return to system")) << session().Output();
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!session().WaitForExit(std::chrono::milliseconds(200)) &&
         std::chrono::steady_clock::now() < give_up) {
    session().Type("x");
  }
  EXPECT_EQ(session().WaitForExit(), 1);
  const std::string output = session().Output();
  // The terminal's modes are back by the time the texts come, so it turns each of their line
  // feeds into carriage return, line feed; the way out wrote its own line feed raw.
  const std::string after_screen =
      std::string(kCursorOnRow24) + "\r\n" +
      "\r\r\nFile already exists in line 16000 of module ZORMEL   at address 3E80:003A\r\r\n" +
      "zormel: MENU.MDF: not replaced: MENU.###: Is a directory; the rewritten text is in "
      "MENU.WRK\r\n" +
      "\r\r\nHit any key to return to system";
  EXPECT_NE(output.find(after_screen), std::string::npos) << output;
  EXPECT_EQ(ModeDifferences(session().ModesAtStart(), session().Modes()), "");
}

TEST_F(TwentyFourRowsTest, BreakIsWrittenOnANewLineBelowTheLastScreen) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("\x03");
  ASSERT_TRUE(session().WaitForOutput("Hit any key to return to system")) << session().Output();
  EXPECT_NE(session().Output().find(std::string(kCursorOnRow24) + "\r\n*Break*"), std::string::npos)
      << session().Output();
  // Each text on a line of its own below the screen, which went up a line for each.
  ExpectScreenShows(session(), OneLineUp(OneLineUp(MainPromptScreen())));
  EXPECT_EQ(session().RowText(23).substr(0, 8), "*Break* ");
  EXPECT_EQ(session().RowText(24).substr(0, 32), "Hit any key to return to system ");
}

TEST_F(TwentyFourRowsTest, TwentyThreeRowsGetTheMessageUntilTheWindowGrows) {
  PtySession& session = Start();
  session.Resize(80, 23);
  ASSERT_TRUE(session.WaitForText(1, 1, "ZORMEL needs a terminal of at least 80 x 24"))
      << session.ScreenText();
  session.Resize(80, kRows);
  ExpectScreenShows(session, SignOnScreen());
  session.Type("\re");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace zormel::e2e
