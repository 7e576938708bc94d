/*
 * Turns the text of a delay setting into milliseconds, falling back to the decoder's default.
 */
#include "screen/escape_delay.hpp"

#include <string_view>

#include "screen/key_decoder.hpp"

namespace zormel::screen {

std::chrono::milliseconds EscapeDelayOf(const char* value) {
  if (value == nullptr || *value == '\0') return KeyDecoder::kEscapeDelay;
  std::chrono::milliseconds::rep milliseconds = 0;
  for (const char digit : std::string_view(value)) {
    if (digit < '0' || digit > '9') return KeyDecoder::kEscapeDelay;
    milliseconds = milliseconds * 10 + (digit - '0');
    // Checked after each digit, so the number never exceeds 100009 and a long digit string cannot
    // overflow.
    if (milliseconds > kLongestEscapeDelay.count()) return KeyDecoder::kEscapeDelay;
  }
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace zormel::screen
