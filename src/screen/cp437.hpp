#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zormel::screen {

// How code page 437 characters reach the terminal: as their own glyphs in UTF-8, or as
// one readable ASCII character each where the terminal cannot show UTF-8.
enum class GlyphSet { kUtf8, kAscii };

// kUtf8 when the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8, else kAscii; a locale
// that is not installed counts by its name (the first of LC_ALL, LC_CTYPE and LANG that is
// set: "en_US.UTF-8", "de_DE.utf8"). Leaves the program's own locale as it is.
GlyphSet GlyphSetOfLocale();

// The bytes that show `code` in one terminal column: its code page 437 glyph (code 0 as a
// blank) or its ASCII stand-in, which is never a control character.
std::string_view Glyph(std::uint8_t code, GlyphSet glyph_set);

// The code 128..255 whose glyph is `code_point` (é -> 130), or nullopt. Codes below 128 are
// not looked up: their glyphs would turn typed symbols into control keys.
std::optional<std::uint8_t> Cp437Code(char32_t code_point);

// Names between the screen, whose cells hold code page 437 codes, and Linux, which spells them
// in UTF-8. ASCII stays as it is both ways. The UTF-8 of a text of codes: every other code as
// its glyph ("é", code 130, is C3 A9).
std::string Utf8Spelling(std::string_view codes);

// A UTF-8 text (a Linux file name) in codes that show it readably, one code a character: ASCII
// as it is, any other character by the code of its glyph, and "?" for a character without one,
// for a control character (which the screen would carry out) and for each byte that is no
// UTF-8.
std::string Cp437Text(std::string_view utf8);

}  // namespace zormel::screen
