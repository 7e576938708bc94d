#pragma once

#include <string>

// The words for a line of a menu file that stops a rewrite, as a report names it after the line
// number.
namespace zormel::run {

// "a line longer than 32,767 characters"
std::string LineTooLong();
// "a title longer than 70 characters (74)"; kind '%' a title, else an explanation.
std::string TextTooLongForField(char kind, int length, int width);
// A selection whose block, filled out, would pass the longest text.
std::string SelectionTooLong(int length, int width);

}  // namespace zormel::run
