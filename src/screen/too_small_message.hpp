#pragma once

#include <string>
#include <vector>

namespace zormel::screen {

// The lines that tell a user that a terminal of `columns` x `rows` is too small for the
// screen, and how to leave meanwhile, each at most `columns` wide: broken at blanks, never
// inside a size such as "80 x 24"; a word wider than the terminal is cut.
std::vector<std::string> TooSmallMessage(int columns, int rows);

}  // namespace zormel::screen
