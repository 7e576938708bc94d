#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zormel::screen {

// One UTF-8 character starting at `start` of `bytes`: its code point, nullopt for bytes that
// are no UTF-8 (an overlong form, a stray continuation byte, a broken sequence); `end` is where
// it ends, a broken one before the first byte that does not belong to it. `complete` is false
// when `bytes` end inside the character, so more may be on its way.
struct Utf8Character {
  std::optional<char32_t> code_point;
  std::size_t end;
  bool complete;
};

// `start` must lie inside `bytes`. ASCII bytes are characters of their own.
Utf8Character DecodeUtf8(std::string_view bytes, std::size_t start);

}  // namespace zormel::screen
