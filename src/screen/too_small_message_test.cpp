/*
 * Compares the whole message, line by line, for terminals from 79 columns down to 6.
 */
#include "screen/too_small_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zormel::screen {
namespace {

struct MessageCase {
  int columns;
  int rows;
  std::vector<std::string> lines;
};

TEST(TooSmallMessageTest, BreaksAtBlanksAndNeverInsideASize) {
  const MessageCase cases[] = {
      {79,
       25,
       {"ZORMEL needs a terminal of at least 80 x 24 characters; this one has 79 x 25.",
        "Make it larger, or press Ctrl+C to leave."}},
      {70,
       20,
       {"ZORMEL needs a terminal of at least 80 x 24 characters; this one has",
        "70 x 20. Make it larger, or press Ctrl+C to leave."}},
      {40,
       22,
       {"ZORMEL needs a terminal of at least", "80 x 24 characters; this one has",
        "40 x 22. Make it larger, or press Ctrl+C", "to leave."}},
      {12,
       5,
       {"ZORMEL needs", "a terminal", "of at least", "80 x 24", "characters;", "this one has",
        "12 x 5. Make", "it larger,", "or press", "Ctrl+C to", "leave."}},
      // Narrower than a word: the word is cut.
      {6, 4, {"ZORMEL", "needs",  "a",     "termin", "al of",  "at",  "least",  "80 x 2",
              "4",      "charac", "ters;", "this",   "one",    "has", "6 x 4.", "Make",
              "it",     "larger", ", or",  "press",  "Ctrl+C", "to",  "leave."}},
  };
  for (const MessageCase& message_case : cases) {
    SCOPED_TRACE(std::to_string(message_case.columns) + " x " + std::to_string(message_case.rows));
    // Comparing the vectors also catches a missing, extra or empty line.
    EXPECT_EQ(TooSmallMessage(message_case.columns, message_case.rows), message_case.lines);
  }
}

}  // namespace
}  // namespace zormel::screen
