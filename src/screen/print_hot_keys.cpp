#include "screen/print_hot_keys.hpp"

#include <string>

#include "dos/text_ops.hpp"

namespace zormel::screen {

using dos::Find;
using dos::kMaxTextLength;
using dos::LeftPart;
using dos::MiddlePart;

void PrintHotKeys(Console& console, int hot_key_colour, std::string_view text, int text_colour,
                  std::string_view option) {
  if (option == "N") {
    console.WriteText(text);
    return;
  }
  console.SetColours(text_colour);
  std::string working(text);
  for (;;) {
    const int open = Find(1, working, "{");
    if (open == 0) {
      console.WriteText(working);
      return;
    }
    console.WriteText(LeftPart(working, open));
    // From position 2, so that the "}" left at the front by the last pair is passed over; a
    // stray "}" ahead of this "{" gives a negative length, which MiddlePart refuses.
    const int close = Find(2, working, "}");
    if (close != 0) {
      console.SetColours(hot_key_colour);
      console.WriteText(MiddlePart(working, open + 1, close - open - 1));
      console.SetColours(text_colour);
      working = std::string(MiddlePart(working, close, kMaxTextLength));
    } else {
      working = std::string(MiddlePart(working, open + 1, kMaxTextLength));
    }
  }
}

}  // namespace zormel::screen
