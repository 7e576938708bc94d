/*
 * Checks the exact bytes of formatted menu lines by sending them through a real channel into a
 * file and reading that back. One table holds lines that must come out, the other arguments that
 * must fail with error 5. Both go through Format, which closes the channel before it reads and
 * passes a failure on to the test.
 */
#include "rewrite/format_line.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "dos/failure.hpp"
#include "files/channels.hpp"
#include "rewrite/channel_numbers.hpp"
#include "rewrite/lock_patience.hpp"
#include "support/temp_dir.hpp"

namespace zormel::rewrite {
namespace {

// One call's arguments with the line expected of it; the failing cases leave the line empty, as it
// is not compared there.
struct FormatCase {
  const char* what;
  std::string kind;
  std::string text;
  int width;
  LineMode mode;
  int limit;
  std::string line;  // without its CR LF
};

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

// Formats one line into a real work file and gives back what the file holds.
std::string Format(const FormatCase& c) {
  const testing::TempDir dir;
  files::DirectoryCalls directory_calls;
  files::Channels channels(directory_calls, kLockPatience);
  channels.OpenForWriting("MENU.WRK", kWriteChannel);
  try {
    FormatMenuLine(c.kind, c.text, c.width, c.mode, c.limit, channels.WriterOf(kWriteChannel));
  } catch (...) {
    // Closed before the read, so that bytes still held in the writer's buffer would show up in the
    // file. The failure is then thrown on, because the caller checks its error number.
    channels.CloseChannels({kWriteChannel});
    if (!dir.Read("MENU.WRK").empty()) ADD_FAILURE() << c.what << ": a failed line was written";
    throw;
  }
  channels.CloseChannels({kWriteChannel});
  return dir.Read("MENU.WRK");
}

TEST(FormatMenuLine, CentreAndBlockModes) {
  const std::string tab_text = "a\tb";
  // Half of the spare blanks goes to the left, with ties rounded to even: 11 characters in 70
  // leave 59, and 29.5 gives 30 left and 29 right; 13 leave 57, and 28.5 gives 28 left and 29
  // right. In block mode width 48 still gets its outer blanks, as 48 + 2 is within the limit of
  // 50, while 49 + 2 is not.
  const FormatCase cases[] = {
      {"empty title", "%", "", 70, LineMode::kCentre, 70, "%" + Spaces(70)},
      {"title of 10", "%", "0123456789", 70, LineMode::kCentre, 70,
       "%" + Spaces(30) + "0123456789" + Spaces(30)},
      {"title of 11: odd blank right", "%", "Main Menu 1", 70, LineMode::kCentre, 70,
       "%" + Spaces(30) + "Main Menu 1" + Spaces(29)},
      {"title of 13: odd blank left", "%", "Utility Menu!", 70, LineMode::kCentre, 70,
       "%" + Spaces(28) + "Utility Menu!" + Spaces(29)},
      {"title of 70", "%", std::string(70, 'T'), 70, LineMode::kCentre, 70,
       "%" + std::string(70, 'T')},
      {"explanation of 47", "?", std::string(47, 'e'), 50, LineMode::kCentre, 50,
       "?" + Spaces(2) + std::string(47, 'e') + Spaces(1)},
      {"explanation of 49", "?", std::string(49, 'e'), 50, LineMode::kCentre, 50,
       "?" + std::string(49, 'e') + Spaces(1)},
      {"explanation of 50", "?", std::string(50, 'e'), 50, LineMode::kCentre, 50,
       "?" + std::string(50, 'e')},
      {"a tab counts as one", "?", tab_text, 50, LineMode::kCentre, 50,
       "?" + Spaces(24) + tab_text + Spaces(23)},
      {"any mode but 1 centres", "?", "x", 3, static_cast<LineMode>(7), 0, "? x "},
      {"selection filled out", "*", "Word", 6, LineMode::kBlock, 50, "* Word   "},
      {"selection of width 48 gets outer blanks", "*", "s", 48, LineMode::kBlock, 50,
       "* s" + Spaces(47) + " "},
      {"selection of width 49 gets none", "*", "s", 49, LineMode::kBlock, 50, "*s" + Spaces(48)},
      {"selection cut to its width", "*", "Spreadsheet", 5, LineMode::kBlock, 50, "* Sprea "},
      {"width 0", "*", "anything", 0, LineMode::kBlock, 50, "*  "},
      {"empty selection", "*", "", 3, LineMode::kBlock, 50, "*     "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c), c.line + "\r\n") << c.what;
  }
}

TEST(FormatMenuLine, TooLongForItsFieldIsError5AndWritesNothing) {
  // The negative block width counts as 0 in the check of the joined length and fails only when -1
  // blanks are asked for. The two extreme widths must be refused by comparison alone: subtracting
  // from INT_MIN or adding to INT_MAX would overflow.
  const FormatCase cases[] = {
      {"title of 71", "%", std::string(71, 'T'), 70, LineMode::kCentre, 70, ""},
      {"explanation of 51", "?", std::string(51, 'e'), 50, LineMode::kCentre, 50, ""},
      {"explanation of 60", "?", std::string(60, 'e'), 50, LineMode::kCentre, 50, ""},
      {"negative width, centre", "?", "", -1, LineMode::kCentre, 50, ""},
      {"negative width, block", "*", "x", -1, LineMode::kBlock, 50, ""},
      {"a block joined past the longest text", "*", std::string(20000, 's'), 20000,
       LineMode::kBlock, 50, ""},
      {"the lowest width, centre", "%", "x", INT_MIN, LineMode::kCentre, 70, ""},
      {"the highest width, block", "*", "x", INT_MAX, LineMode::kBlock, 50, ""},
  };
  for (const auto& c : cases) {
    try {
      Format(c);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const dos::Failure& failure) {
      EXPECT_EQ(failure.error_number(), dos::ErrorNumber::kIllegalFunctionCall) << c.what;
    }
  }
}

}  // namespace
}  // namespace zormel::rewrite
