#include "screen/terminfo_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/key_decoder.hpp"
#include "screen/terminal_capabilities.hpp"
#include "support/pty.hpp"
#include "support/scoped_environment.hpp"

namespace zormel::screen {
namespace {

using testing::Pty;
using testing::ScopedEnvironment;

struct TerminfoCase {
  const char* term;
  // Strings of the entry that must be read, with the PC keys they stand for.
  std::vector<KeySequence> required;
};

// The decoder knows each terminal family's forms of itself; the terminal's own key strings must
// agree with them wherever both speak of the same key, or one of the two is wrong.
TEST(TerminfoKeysTest, TerminfoStringsAgreeWithTheDecodersOwnForms) {
  const Pty pty(80, 25);
  const std::vector<TerminfoCase> cases = {
      {"xterm-256color",
       {{"\x1b[23~", ExtendedKey(133)},
        {"\x1b[Z", ExtendedKey(15)},
        {"\x1b[1;5D", ExtendedKey(115)},
        {"\x1b[1;3C", ExtendedKey(157)},
        {"\x1b[6;5~", ExtendedKey(118)}}},
      {"tmux-256color", {{"\x1b[24~", ExtendedKey(134)}, {"\x1b[1;5A", ExtendedKey(141)}}},
      {"screen", {{"\x1b[1~", ExtendedKey(71)}, {"\x1b[Z", ExtendedKey(15)}}},
      {"rxvt-unicode",
       {{"\x1bOd", ExtendedKey(115)}, {"\x1b[8^", ExtendedKey(117)}, {"\x1b[7~", ExtendedKey(71)}}},
      {"linux", {{"\x1b\t", ExtendedKey(15)}, {"\x1b[[A", ExtendedKey(59)}}},
      {"vt220", {{"\x1bOP", ExtendedKey(59)}, {"\x1b[24~", ExtendedKey(134)}}},
  };
  for (const TerminfoCase& terminfo_case : cases) {
    SCOPED_TRACE(terminfo_case.term);
    const ScopedEnvironment term("TERM", terminfo_case.term);
    const std::vector<KeySequence> sequences = CapabilitiesOf(pty.slave()).key_sequences;
    for (const KeySequence& required : terminfo_case.required) {
      EXPECT_TRUE(std::any_of(sequences.begin(), sequences.end(),
                              [&](const KeySequence& read) {
                                return read.bytes == required.bytes && read.key == required.key;
                              }))
          << "not read: " << ::testing::PrintToString(required.bytes);
    }
    for (const KeySequence& sequence : sequences) {
      KeyDecoder decoder;
      decoder.Feed(sequence.bytes);
      EXPECT_EQ(decoder.Next(std::chrono::milliseconds(0)), sequence.key)
          << ::testing::PrintToString(sequence.bytes);
      EXPECT_FALSE(decoder.Pending());
    }
  }
}

}  // namespace
}  // namespace zormel::screen
