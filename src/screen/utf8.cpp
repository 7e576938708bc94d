/*
 * Decodes in one forward pass: the lead byte fixes the length, its own payload bits and the
 * smallest code point that length may carry, then each continuation byte shifts in six more bits.
 */
#include "screen/utf8.hpp"

namespace zormel::screen {

Utf8Character DecodeUtf8(std::string_view bytes, std::size_t start) {
  const auto lead = static_cast<unsigned char>(bytes[start]);
  std::size_t size = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if (lead < 0x80) return {lead, start + 1, true};
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return {std::nullopt, start + 1, true};
  }
  for (std::size_t at = start + 1; at < start + size; ++at) {
    if (at == bytes.size()) return {std::nullopt, at, false};
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte & 0xC0) != 0x80) return {std::nullopt, at, true};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  // An overlong form is passed over whole: E0 80 AF decodes to 0x2F, below the 0x800 of three
  // bytes.
  if (code_point < smallest) return {std::nullopt, start + size, true};
  return {code_point, start + size, true};
}

}  // namespace zormel::screen
