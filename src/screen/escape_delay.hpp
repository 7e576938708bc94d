#pragma once

#include <chrono>

namespace zormel::screen {

// How long a lone Esc waits for the rest of a key's sequence, as the ESCDELAY variable of
// curses programs asks: `value` in milliseconds, decimal digits only, at most kLongestEscapeDelay.
// Anything else (unset, empty, a sign, blanks, other characters, more) leaves the default,
// KeyDecoder::kEscapeDelay.
inline constexpr std::chrono::milliseconds kLongestEscapeDelay{10'000};
std::chrono::milliseconds EscapeDelayOf(const char* value);

}  // namespace zormel::screen
