/*
 * Compares a session's emulated screen with spans of wanted cells, and terminal modes with earlier
 * ones. Both comparisons build a text with one line per difference, so an empty string means a
 * match and the same string serves as the failure message. Mismatches takes a single look at the
 * cells; ExpectScreenShows repeats that look under WaitUntil until nothing differs, the deadline
 * passes or the program has ended.
 */
#include "e2e/screen_expectations.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace zormel::e2e {
namespace {

constexpr int kMismatchesShown = 20;

// The longest result, with eight hex digits and two numbers of eleven characters, has 46
// characters and so fits the buffer.
std::string Describe(char32_t character, int foreground, int background, bool blink) {
  std::array<char, 64> text;
  std::snprintf(text.data(), text.size(), "U+%04X fg %d bg %d%s", static_cast<unsigned>(character),
                foreground, background, blink ? " blink" : "");
  return text.data();
}

void Flag(std::string& differences, const char* name, unsigned long before, unsigned long after) {
  if (before == after) return;
  differences += std::string(name) + ": " + std::to_string(before) + " before, " +
                 std::to_string(after) + " after\n";
}

}  // namespace

std::u32string Ascii(std::string_view text) { return std::u32string(text.begin(), text.end()); }

// Both ends are included, so columns 3 to 5 give a text of 3 spaces. The foreground merely repeats
// the background, as Mismatches does not compare it on blanks.
std::vector<Span> BlankArea(int top, int left, int bottom, int right, int background) {
  std::vector<Span> spans;
  for (int row = top; row <= bottom; ++row) {
    spans.push_back({row, left, std::u32string(static_cast<std::size_t>(right - left + 1), U' '),
                     background, background});
  }
  return spans;
}

std::string Mismatches(const PtySession& session, const std::vector<Span>& spans) {
  std::string mismatches;
  for (const Span& span : spans) {
    for (std::size_t offset = 0; offset < span.text.size(); ++offset) {
      const int column = span.column + static_cast<int>(offset);
      const char32_t wanted = span.text[offset];
      const Cell cell = session.CellAt(span.row, column);
      // Under kAnyCharacter the shown cell decides: if it holds a space it counts as blank, and
      // only its background is compared.
      const bool blank = wanted == U' ' || (wanted == kAnyCharacter && cell.character == U' ');
      const bool same = (wanted == kAnyCharacter || cell.character == wanted) &&
                        cell.background == span.background &&
                        (blank || (cell.foreground == span.foreground && cell.blink == span.blink));
      if (same) continue;
      mismatches +=
          "row " + std::to_string(span.row) + " column " + std::to_string(column) + ": shows " +
          Describe(cell.character, cell.foreground, cell.background, cell.blink) + ", wanted " +
          Describe(wanted, span.foreground, span.background, span.blink) + "\n";
    }
  }
  return mismatches;
}

void ExpectScreenShows(PtySession& session, const std::vector<Span>& spans) {
  // The result is dropped because the second look below decides, and that look also yields the
  // text for the message.
  session.WaitUntil([&] { return Mismatches(session, spans).empty(); });
  const std::string mismatches = Mismatches(session, spans);
  // The first few differing cells and the screen's text tell enough.
  std::size_t shown = 0;
  // Each round moves `shown` to the end of one more line. With 2 mismatches the third search gives
  // npos and substr keeps the whole text; with 50 the cut falls at the 20th line's end.
  for (int lines = 0; lines < kMismatchesShown && shown != std::string::npos; ++lines) {
    shown = mismatches.find('\n', shown == 0 ? 0 : shown + 1);
  }
  EXPECT_TRUE(mismatches.empty()) << mismatches.substr(0, shown) << "...\nThe screen:\n"
                                  << session.ScreenText();
}

void ExpectKeysTakenSingly(const termios& modes) {
  EXPECT_EQ(modes.c_lflag & ICANON, 0u) << "keys wait for Enter";
  EXPECT_EQ(modes.c_lflag & ECHO, 0u) << "keys are echoed";
}

std::string ModeDifferences(const termios& before, const termios& after) {
  std::string differences;
  Flag(differences, "input modes", before.c_iflag, after.c_iflag);
  Flag(differences, "output modes", before.c_oflag, after.c_oflag);
  Flag(differences, "control modes", before.c_cflag, after.c_cflag);
  Flag(differences, "local modes", before.c_lflag, after.c_lflag);
  for (std::size_t index = 0; index < NCCS; ++index) {
    Flag(differences, ("control character " + std::to_string(index)).c_str(), before.c_cc[index],
         after.c_cc[index]);
  }
  // Speeds are read through the termios calls, since systems differ in where the structure keeps
  // them.
  Flag(differences, "input speed", cfgetispeed(&before), cfgetispeed(&after));
  Flag(differences, "output speed", cfgetospeed(&before), cfgetospeed(&after));
  return differences;
}

}  // namespace zormel::e2e
