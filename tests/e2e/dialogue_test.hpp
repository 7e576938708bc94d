#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "e2e/screen_expectations.hpp"
#include "support/pty_session.hpp"
#include "support/temp_dir.hpp"

namespace zormel::e2e {

// A test of the dialogue in a pseudo-terminal, beside a temporary directory of its own; the
// test starts the session.
class DialogueTest : public ::testing::Test {
 protected:
  // The program ends with `exit_code` and leaves the terminal in the modes it found.
  void ExpectEndsWith(int exit_code) {
    EXPECT_EQ(session().WaitForExit(), exit_code) << session().ScreenText();
    EXPECT_EQ(ModeDifferences(session().ModesAtStart(), session().Modes()), "");
  }

  PtySession& session() { return *session_; }

  // Declared first, so that the program is gone before its directory is removed.
  const testing::TempDir dir_;
  std::optional<PtySession> session_;
};

}  // namespace zormel::e2e
