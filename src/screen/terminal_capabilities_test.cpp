#include "screen/terminal_capabilities.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/pty.hpp"
#include "support/scoped_environment.hpp"

namespace zormel::screen {
namespace {

using testing::Pty;
using testing::ScopedEnvironment;

bool HasSequence(const TerminalCapabilities& capabilities, std::string_view bytes, const Key& key) {
  return std::any_of(
      capabilities.key_sequences.begin(), capabilities.key_sequences.end(),
      [&](const KeySequence& sequence) { return sequence.bytes == bytes && sequence.key == key; });
}

TEST(TerminalCapabilitiesTest, ComeFromTerminfo) {
  const Pty pty(80, 25);
  const ScopedEnvironment term("TERM", "xterm-256color");
  const TerminalCapabilities capabilities = CapabilitiesOf(pty.slave());
  EXPECT_EQ(capabilities.CursorAddress(3, 7), "\x1b[3;7H");
  EXPECT_EQ(capabilities.colours, 256);
  EXPECT_EQ(capabilities.ForegroundColour(9), "\x1b[91m");
  EXPECT_EQ(capabilities.BackgroundColour(4), "\x1b[44m");
  EXPECT_EQ(capabilities.civis, "\x1b[?25l");
  EXPECT_TRUE(HasSequence(capabilities, "\x1bOP", ExtendedKey(ScanCode::kF1)));
  EXPECT_TRUE(HasSequence(capabilities, "\x1b[21~", ExtendedKey(ScanCode::kF10)));
  EXPECT_TRUE(HasSequence(capabilities, "\x1b[3~", ExtendedKey(ScanCode::kDelete)));
}

TEST(TerminalCapabilitiesTest, UnknownTerminalGetsPlainAnsi) {
  const Pty pty(80, 25);
  for (const char* name : {"zormel-no-such-terminal", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name != nullptr ? name : "TERM unset");
    const ScopedEnvironment term("TERM", name);
    const TerminalCapabilities capabilities = CapabilitiesOf(pty.slave());
    EXPECT_EQ(capabilities.CursorAddress(25, 80), "\x1b[25;80H");
    EXPECT_EQ(capabilities.ForegroundColour(1), "\x1b[31m");
    EXPECT_EQ(capabilities.colours, 8);
    EXPECT_TRUE(capabilities.key_sequences.empty());
  }
}

TEST(TerminalCapabilitiesTest, TrueColourWhenColorTermSaysSo) {
  const Pty pty(80, 25);
  const ScopedEnvironment term("TERM", "xterm-256color");
  const std::pair<const char*, bool> cases[] = {
      {"truecolor", true}, {"24bit", true}, {"256color", false}, {nullptr, false}};
  for (const auto& [colour_term, true_colour] : cases) {
    SCOPED_TRACE(colour_term != nullptr ? colour_term : "COLORTERM unset");
    const ScopedEnvironment environment("COLORTERM", colour_term);
    EXPECT_EQ(CapabilitiesOf(pty.slave()).true_colour, true_colour);
  }
}

}  // namespace
}  // namespace zormel::screen
