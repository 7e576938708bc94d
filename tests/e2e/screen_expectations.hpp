#pragma once

#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.hpp"

namespace zormel::e2e {

enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kLightCyan = 11,
  kYellow = 14,
};

// Stands in a span for a character that is not looked at, only its colours.
inline constexpr char32_t kAnyCharacter = U'\0';

// A run of cells on one row: their characters and colours. A blank cell is checked for its
// character and background only, since neither its foreground nor blinking can be seen.
struct Span {
  int row;
  int column;
  std::u32string text;
  int foreground;
  int background;
  bool blink = false;
};

// The text of an ASCII string, one character per byte.
std::u32string Ascii(std::string_view text);

// Blank cells in `background` over rows top..bottom, columns left..right.
std::vector<Span> BlankArea(int top, int left, int bottom, int right, int background);

// One line per cell that differs from what the spans say; empty when the screen shows them all.
std::string Mismatches(const PtySession& session, const std::vector<Span>& spans);

// Waits until the screen shows the spans (a frame may arrive in pieces), then expects them.
void ExpectScreenShows(PtySession& session, const std::vector<Span>& spans);

// The terminal takes single keys unechoed: the program is at its dialogue.
void ExpectKeysTakenSingly(const termios& modes);

// Every mode, control character and speed alike; empty when they are the same.
std::string ModeDifferences(const termios& before, const termios& after);

}  // namespace zormel::e2e
