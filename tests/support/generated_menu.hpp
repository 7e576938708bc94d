#pragma once

#include <string>

namespace zormel::testing {

// A menu file of `lines` lines of every kind a menu file holds: titles, explanations, selections
// with and without blanks after the "*", copied lines up to `longest_copied` characters behind
// their start, empty lines, and one "#" line in the last quarter. An odd one also has NULs, tabs,
// lone CRs and LFs all through it, and in its second half a title too long for its field and a
// Ctrl-Z, each at a line of its own drawn from the seed.
std::string GeneratedMenu(unsigned seed, int lines, bool odd, int longest_copied = 20);

}  // namespace zormel::testing
