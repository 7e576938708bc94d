#pragma once

#include <string_view>

namespace zormel::dos {

// The characters DOS keeps out of file names beside the wildcards and the control characters.
inline constexpr std::string_view kForbiddenNameCharacters = "\"+,:;<=>[]|";
inline constexpr std::string_view kWildcards = "*?";

// A character no DOS file name may hold: a control character (below 32), a wildcard or one of
// kForbiddenNameCharacters. A name may still lead with a drive letter's colon.
constexpr bool IsRefusedInDosName(char c) {
  return static_cast<unsigned char>(c) < 32 || kWildcards.find(c) != std::string_view::npos ||
         kForbiddenNameCharacters.find(c) != std::string_view::npos;
}

}  // namespace zormel::dos
