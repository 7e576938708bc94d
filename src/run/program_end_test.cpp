/*
 * Checks the ends of a run that are not normal ones: a break while a name is typed, a break while
 * the trap shows its box, and a dialogue without a terminal. The break tests script their keys
 * beforehand and compare what reaches standard output. The last test builds its own Program, so
 * that it can hand in a terminal factory that gives nothing, or none at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "rewrite/lock_patience.hpp"
#include "support/case_name.hpp"
#include "support/dialogue.hpp"

namespace zormel::run {
namespace {

using testing::kEnter;

struct BreakCase {
  std::string name;
  bool attended;
  std::string standard_output;
};

class BreakTest : public testing::DialogueTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, EndsTheRunWithBreakAfterTheTerminalIsGivenBack) {
  int waits = 0;
  // Left unset in the redirected case, where HandBackToSystem returns before it writes its line.
  if (GetParam().attended) wait_for_any_key_ = [&] { ++waits; };
  std::optional<std::string> written_before_restore;
  terminal_.on_restore = [&] {
    // Only the first restore counts, since the face is told to give back again at the end of Run.
    if (!written_before_restore) written_before_restore = standard_output_.str();
  };
  terminal_.Type(kEnter);
  terminal_.TypeText("s");
  terminal_.TypeText("men");
  // The break comes with "men" half typed, so the line is never finished with Enter.
  terminal_.TypeBreak();
  ASSERT_EQ(Run(), kExitBreak);

  // This holds only if a restore took place and nothing had been written by then; without a
  // restore the optional is empty and does not equal "".
  EXPECT_EQ(written_before_restore, "");
  EXPECT_EQ(standard_output_.str(), GetParam().standard_output);
  EXPECT_EQ(waits, GetParam().attended ? 1 : 0);
  EXPECT_EQ(standard_error_.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, BreakTest,
    ::testing::Values(BreakCase{"Attended", true, "*Break*\r\nHit any key to return to system\r\n"},
                      BreakCase{"Redirected", false, "*Break*"}),
    testing::CaseName());

class BreakInTrapTest : public testing::DialogueTest {};

TEST_F(BreakInTrapTest, BreakDuringTheNotFoundBoxEndsTheRun) {
  terminal_.Type(kEnter);
  terminal_.TypeText("s");
  terminal_.TypeText("nosuch");
  terminal_.Type(kEnter);
  terminal_.TypeBreak(std::chrono::seconds(1));
  EXPECT_EQ(Run(), kExitBreak);
  EXPECT_EQ(standard_output_.str(), "*Break*");
  // The one beep belongs to the report of the missing file; the break adds none.
  EXPECT_EQ(terminal_.beeps(), 1);
}

struct NoTerminalCase {
  std::string name;
  bool with_factory;
};

class NoTerminalTest : public ::testing::TestWithParam<NoTerminalCase> {};

TEST_P(NoTerminalTest, InteractiveRunWithoutATerminalSaysSoOnStandardError) {
  testing::TempDir dir;
  dir.Write("MENU.MDF", testing::kSmallMenu);
  files::DirectoryCalls directory_calls;
  files::Channels channels(directory_calls, rewrite::kLockPatience);
  std::ostringstream standard_output;
  std::ostringstream standard_error;
  Program program({
      .channels = channels,
      .standard_output = standard_output,
      .standard_error = standard_error,
      .wait_for_any_key = {},
      .open_terminal = GetParam().with_factory
                           ? [] { return std::unique_ptr<screen::Terminal>(); }
                           : std::function<std::unique_ptr<screen::Terminal>()>(),
  });
  // With no arguments and default options StartUp goes on to SetUpScreen, which treats an empty
  // factory and a null terminal alike.
  EXPECT_EQ(program.Run({}), kExitFailure);
  EXPECT_EQ(standard_error.str(),
            "zormel: the full-screen dialogue needs a terminal; give a menu file name to rewrite "
            "it without one\n");
  EXPECT_EQ(standard_output.str(), "");
  EXPECT_EQ(dir.Read("MENU.MDF"), testing::kSmallMenu);
}

INSTANTIATE_TEST_SUITE_P(Factories, NoTerminalTest,
                         ::testing::Values(NoTerminalCase{"FactoryGivesNone", true},
                                           NoTerminalCase{"NoFactory", false}),
                         testing::CaseName());

}  // namespace
}  // namespace zormel::run
