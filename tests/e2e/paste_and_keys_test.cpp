// What a Linux terminal user does beyond the PC's keys, in the built program: paste, Ctrl+L,
// and a slow Esc as ESCDELAY asks for it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/dialogue_screens.hpp"
#include "e2e/dialogue_test.hpp"
#include "e2e/screen_expectations.hpp"
#include "support/case_name.hpp"
#include "support/pty_session.hpp"

namespace zormel::e2e {
namespace {

using zormel::testing::CaseName;

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";
const std::string kMenu = "%T\r\n*Item\r\n";

// What a terminal sends for a paste while bracketed paste is on.
std::string Pasted(std::string_view text) { return "\x1b[200~" + std::string(text) + "\x1b[201~"; }

class PasteAndKeysTest : public DialogueTest {
 protected:
  PtySession& Start(std::map<std::string, std::optional<std::string>> environment = {}) {
    environment.emplace("COMSPEC", std::nullopt);
    session_.emplace(SessionOptions{
        .arguments = {}, .working_directory = dir_.path(), .environment = std::move(environment)});
    return *session_;
  }

  void StartAtMainPrompt() {
    PtySession& session = Start();
    ASSERT_TRUE(session.WaitForText(20, 64, "<Enter>")) << session.ScreenText();
    session.Type("\r");
    ExpectScreenShows(session, MainPromptScreen());
  }

  void StartSelective() {
    ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
    session().Type("s");
    ExpectScreenShows(session(), FileNameLine());
  }

  // Types the bytes and waits for the beep they should ring.
  void TypeAndExpectBeep(std::string_view bytes) {
    const std::size_t before = session().Output().size();
    session().Type(bytes);
    EXPECT_TRUE(session().WaitUntil([&] {
      return session().Output().find('\a', before) != std::string::npos;
    })) << "no beep";
  }
};

// Bracketed paste was switched on at the last taking over, and off since.
::testing::AssertionResult PasteIsOff(const std::string& output) {
  const std::size_t on = output.rfind(kPasteOn);
  const std::size_t off = output.rfind(kPasteOff);
  if (on == std::string::npos) return ::testing::AssertionFailure() << "never on";
  if (off == std::string::npos || off < on) return ::testing::AssertionFailure() << "left on";
  return ::testing::AssertionSuccess();
}

struct WayOut {
  std::string name;
  std::string keys;   // typed at the main prompt
  int signal_number;  // sent instead, when not 0
  int exit_code;

  friend void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }
};

class PasteModeTest : public PasteAndKeysTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(PasteModeTest, IsOnWhileTheDialogueRunsAndOffAtEveryEnd) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  const std::string before = session().Output();
  // On before the first frame.
  EXPECT_LT(before.find(kPasteOn), before.find("Z O R M E L"));
  EXPECT_FALSE(PasteIsOff(before));
  if (GetParam().signal_number != 0) {
    session().Signal(GetParam().signal_number);
  } else {
    session().Type(GetParam().keys);
  }
  if (GetParam().keys == "\x03") {
    ASSERT_TRUE(session().WaitForOutput("Hit any key to return to system")) << session().Output();
    EXPECT_TRUE(PasteIsOff(session().Output()));
    // Keys typed before the wait are thrown away, so keep typing until one is taken.
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!session().WaitForExit(std::chrono::milliseconds(200)) &&
           std::chrono::steady_clock::now() < give_up) {
      session().Type("x");
    }
  }
  ExpectEndsWith(GetParam().exit_code);
  EXPECT_TRUE(PasteIsOff(session().Output()));
}

INSTANTIATE_TEST_SUITE_P(Ends, PasteModeTest,
                         ::testing::Values(WayOut{"Exit", "e", 0, 0},
                                           WayOut{"CtrlC", "\x03", 0, 130},
                                           WayOut{"Sigterm", "", SIGTERM, 128 + SIGTERM},
                                           WayOut{"Sighup", "", SIGHUP, 128 + SIGHUP}),
                         CaseName{});

TEST_F(PasteAndKeysTest, PasteModeIsOffWhileStoppedAndOnAgainAfterTheContinue) {
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  session().Type("\x1a");
  ASSERT_TRUE(session().WaitForStop()) << session().ScreenText();
  // Written before the stop, though perhaps not yet read from the terminal.
  EXPECT_TRUE(session().WaitUntil([&] { return PasteIsOff(session().Output()); }))
      << session().Output();
  session().Signal(SIGCONT);
  ASSERT_TRUE(session().WaitUntil([&] { return !PasteIsOff(session().Output()); }))
      << session().Output();
  ExpectScreenShows(session(), MainPromptScreen());
  session().Type("e");
  ExpectEndsWith(0);
  EXPECT_TRUE(PasteIsOff(session().Output()));
}

// Pasting a file name at the main prompt once started an All run by its "a".
TEST_F(PasteAndKeysTest, APasteAtTheMainPromptIsRefusedWithTheBeep) {
  dir_.Write("data.mdf", kMenu);
  ASSERT_NO_FATAL_FAILURE(StartAtMainPrompt());
  TypeAndExpectBeep(Pasted("data.mdf"));
  ExpectScreenShows(session(), MainPromptScreen());
  session().Type("e");
  ExpectEndsWith(0);
  EXPECT_EQ(dir_.Read("data.mdf"), kMenu);
  EXPECT_FALSE(dir_.Exists("data.###"));
}

TEST_F(PasteAndKeysTest, APasteAtTheSignOnScreenIsRefusedWithTheBeep) {
  PtySession& session = Start();
  ExpectScreenShows(session, SignOnScreen());
  TypeAndExpectBeep(Pasted("sa"));
  ExpectScreenShows(session, SignOnScreen());
  session.Type("\r");
  ExpectScreenShows(session, MainPromptScreen());
  session.Type("e");
  ExpectEndsWith(0);
}

struct PasteCase {
  std::string name;
  std::string typed;  // at the file-name field, the paste among it

  friend void PrintTo(const PasteCase& paste, std::ostream* out) { *out << paste.name; }
};

class PasteIntoTheFieldTest : public PasteAndKeysTest,
                              public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteIntoTheFieldTest, TypesTheNameAsIfTyped) {
  dir_.Write("data.mdf", kMenu);
  ASSERT_NO_FATAL_FAILURE(StartSelective());
  session().Type(GetParam().typed);
  ASSERT_TRUE(session().WaitUntil([&] { return dir_.Exists("data.###"); }))
      << session().ScreenText();
  ExpectScreenShows(session(), FileNameLine());
  session().Type("\x1b");
  ExpectEndsWith(0);
  EXPECT_EQ(dir_.Read("data.###"), kMenu);
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, PasteIntoTheFieldTest,
    ::testing::Values(PasteCase{"ThenEnter", Pasted("data") + "\r"},
                      PasteCase{"WithItsLineEnd", Pasted("data.mdf\n")},
                      PasteCase{"AfterTyping", "da" + Pasted("ta.mdf\r\n")},
                      // The rest of a paste after its Enter is no key for the next prompt.
                      PasteCase{"OfSeveralLines", Pasted("data\r\n\r\na\r\n")}),
    CaseName{});

TEST_F(PasteAndKeysTest, CtrlLRepaintsTheWholeScreenAndTypesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartSelective());
  session().Type("ab");
  ASSERT_TRUE(session().WaitForText(10, 47, "ab")) << session().ScreenText();
  // Another program (a wall message, a background job) writes over the screen.
  session().WriteAsAnotherProgram("\x1b[H\x1b[2JBroadcast message from root\r\n");
  session().Type("\x0c");
  std::vector<Span> repainted = MainPromptScreen();
  std::erase_if(repainted, [](const Span& span) { return span.row == 10; });
  ExpectScreenShows(session(), repainted);
  EXPECT_TRUE(session().WaitForText(1, 1, " ╔═══")) << session().ScreenText();
  EXPECT_TRUE(session().WaitForText(10, 18, "Enter {??????.mdf} filename:"))
      << session().ScreenText();
  EXPECT_TRUE(session().WaitForText(10, 47, "ab")) << session().ScreenText();
  // The name is still the two letters typed: no code 12 went into it.
  session().Type("\r");
  ExpectScreenShows(session(), MessageBox(19, 30, 21, 73, true, " <Error>  Cannot find AB.MDF"));
  session().Type("\x1b");
  ExpectEndsWith(0);
}

struct EscapeDelayCase {
  std::string name;
  std::optional<std::string> escdelay;
  // Whether an Esc followed by "[A" 500 ms later is the Up key rather than Esc and two letters.
  bool waits_for_the_sequence;

  friend void PrintTo(const EscapeDelayCase& delay, std::ostream* out) { *out << delay.name; }
};

class EscapeDelayTest : public PasteAndKeysTest,
                        public ::testing::WithParamInterface<EscapeDelayCase> {};

// At the empty file-name field Esc ends the program, while Up is refused with the beep.
TEST_P(EscapeDelayTest, TheEscWaitsAsLongAsEscdelaySays) {
  PtySession& session = Start({{"ESCDELAY", GetParam().escdelay}});
  ASSERT_TRUE(session.WaitForText(20, 64, "<Enter>")) << session.ScreenText();
  session.Type("\rs");
  ExpectScreenShows(session, FileNameLine());
  const std::size_t before = session.Output().size();
  session.Type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  session.Type("[A");
  if (GetParam().waits_for_the_sequence) {
    EXPECT_TRUE(session.WaitUntil([&] {
      return session.Output().find('\a', before) != std::string::npos;
    })) << "Up was not refused";
    EXPECT_EQ(session.WaitForExit(std::chrono::milliseconds(200)), std::nullopt);
    session.Type("\x1b");
  }
  ExpectEndsWith(0);
}

INSTANTIATE_TEST_SUITE_P(Values, EscapeDelayTest,
                         ::testing::Values(EscapeDelayCase{"Unset", std::nullopt, false},
                                           EscapeDelayCase{"LongerThanTheTyping", "2000", true},
                                           EscapeDelayCase{"NoNumber", "slow", false},
                                           EscapeDelayCase{"Negative", "-2000", false}),
                         CaseName{});

}  // namespace
}  // namespace zormel::e2e
