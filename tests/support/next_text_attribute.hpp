#pragma once

#include <cstdint>

#include "screen/console.hpp"

namespace zormel::testing {

// The attribute the console gives the next text written: the colours a routine leaves set show
// only in what is written after it. Writes a blank at row 1, column 1, so it comes after every
// other check of the screen and the cursor.
inline std::uint8_t AttributeOfNextText(screen::Console& console) {
  console.MoveCursor(1, 1);
  console.WriteText(" ");
  return console.screen().At(1, 1).attribute;
}

}  // namespace zormel::testing
