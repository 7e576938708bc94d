#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zormel::screen {

// One UTF-8 character starting at `start`: its code point (nullopt for a broken or overlong
// one) and where it ends; a broken one ends before the first byte that does not belong to it.
// `complete` is false when the bytes end inside the character.
struct Utf8Character {
  std::optional<char32_t> code_point;
  std::size_t end;
  bool complete;
};

Utf8Character DecodeUtf8(std::string_view bytes, std::size_t start);

}  // namespace zormel::screen
