#include "screen/cp437.hpp"

#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

#include "screen/utf8.hpp"

namespace zormel::screen {
namespace {

// Code 0 is a blank on the PC screen, not a glyph of its own.
constexpr std::array<char32_t, 256> kCodePoints = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// std::array fills missing entries with zero without an error, so a dropped entry would shift the
// ones after it. The last entry of each half is checked to catch such a shift.
static_assert(kCodePoints[127] == U'\u2302' && kCodePoints[255] == U'\u00A0',
              "one code point per code, none left out");

// One stand-in per code, so every cell still takes one column: frames become + - | =,
// shades and blocks #, accented letters their base letter.
constexpr std::string_view kAsciiControls = " oo*****#o#oodd*><|!PS-|^v><L-^v";
// Eight rows of sixteen, for codes 128, 144, 160 and so on. Code 205 is in the row that starts at
// 192, at position 13, which holds =.
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
// Code 127 lies between the ranges of the two strings, and copied as it is it would be the control
// character DEL.
constexpr char kAsciiHouse = '^';

// The bytes have no terminating zero, so size must travel with them. The glyphs of the table use
// one to three of the four bytes.
struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
};

// The last branch is right up to U+FFFF, which covers the whole table; a larger code point would
// need a four-byte form. U+00E9 takes the middle branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives
// A9.
constexpr Utf8Glyph EncodeUtf8(char32_t code_point) {
  Utf8Glyph glyph;
  auto put = [&glyph](unsigned value) { glyph.bytes[glyph.size++] = static_cast<char>(value); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
  return glyph;
}

constexpr std::array<Utf8Glyph, 256> EncodeAllUtf8() {
  std::array<Utf8Glyph, 256> glyphs{};
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    glyphs[code] = EncodeUtf8(kCodePoints[code]);
  }
  return glyphs;
}

// Glyph returns views into this table and the next one, so both must keep static storage.
constexpr std::array<Utf8Glyph, 256> kUtf8Glyphs = EncodeAllUtf8();

constexpr std::array<char, 256> kAsciiGlyphs = [] {
  // The loops below index both strings by code, so their lengths must match the ranges 0..31 and
  // 128..255 exactly.
  static_assert(kAsciiControls.size() == 32 && kAsciiHigh.size() == 128);
  std::array<char, 256> glyphs{};
  for (std::size_t code = 0; code < 32; ++code) glyphs[code] = kAsciiControls[code];
  for (std::size_t code = 32; code < 127; ++code) glyphs[code] = static_cast<char>(code);
  glyphs[127] = kAsciiHouse;
  for (std::size_t code = 128; code < 256; ++code) glyphs[code] = kAsciiHigh[code - 128];
  return glyphs;
}();

// Ignores case, hyphens and underscores, so that "UTF-8", "utf8" and "UTF_8" all match.
bool NamesUtf8(std::string_view codeset) {
  std::string letters;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    // A char above 127 can be negative, and std::tolower is undefined for negative values other
    // than EOF, hence the inner cast.
    letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return letters == "utf8";
}

// Only the part after the first dot counts, so "UTF-8_ZZ" is no UTF-8 locale and neither is a name
// without a codeset.
bool LocaleNameSaysUtf8(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  // "UTF-8@latin" is cut to "UTF-8". Without an @, find returns npos and substr keeps the whole
  // text.
  codeset = codeset.substr(0, codeset.find('@'));
  return NamesUtf8(codeset);
}

}  // namespace

GlyphSet GlyphSetOfLocale() {
  // A locale object of our own, so the process-wide locale the rest of the program relies on
  // for its byte-wise text operations stays "C".
  locale_t user_locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user_locale == static_cast<locale_t>(nullptr)) {
    // Named but not installed here (a login from a machine that has it): the terminal still
    // shows what the name says.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      // An empty variable counts as unset. The first one with a value decides alone, even if a
      // later one names UTF-8.
      if (name != nullptr && *name != '\0') {
        return LocaleNameSaysUtf8(name) ? GlyphSet::kUtf8 : GlyphSet::kAscii;
      }
    }
    return GlyphSet::kAscii;
  }
  const char* codeset = nl_langinfo_l(CODESET, user_locale);
  // The name is compared before freelocale, because the string may belong to the locale object.
  const bool utf8 = codeset != nullptr && NamesUtf8(codeset);
  freelocale(user_locale);
  return utf8 ? GlyphSet::kUtf8 : GlyphSet::kAscii;
}

// The view points into a static table and stays valid for the whole run, but no zero byte ends it.
// Each value of a uint8_t has an entry, so the index needs no check.
std::string_view Glyph(std::uint8_t code, GlyphSet glyph_set) {
  if (glyph_set == GlyphSet::kAscii) return {&kAsciiGlyphs[code], 1};
  const Utf8Glyph& glyph = kUtf8Glyphs[code];
  return {glyph.bytes.data(), glyph.size};
}

// A linear search from 128 up: U+2591 is found at 176, while U'A' runs through to nullopt.
std::optional<std::uint8_t> Cp437Code(char32_t code_point) {
  for (std::size_t code = 128; code < kCodePoints.size(); ++code) {
    if (kCodePoints[code] == code_point) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

std::string Utf8Spelling(std::string_view codes) {
  std::string spelt;
  for (const char c : codes) {
    // Where char is signed, code 130 is negative and would pass for ASCII without this cast.
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 128) {
      spelt += c;
    } else {
      spelt += Glyph(code, GlyphSet::kUtf8);
    }
  }
  return spelt;
}

std::string Cp437Text(std::string_view utf8) {
  constexpr char kNoGlyph = '?';
  std::string codes;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Character character = DecodeUtf8(utf8, at);
    // A broken character gives one stand-in for its first byte; the next one starts after it.
    at = character.code_point ? character.end : at + 1;
    // 0 stands for a failed decode. It is neither printable ASCII nor in the upper half of the
    // table, so it becomes "?", just as a real zero byte does.
    const char32_t code_point = character.code_point.value_or(0);
    if (code_point >= 0x20 && code_point < 0x7F) {
      codes += static_cast<char>(code_point);
    } else {
      codes += static_cast<char>(Cp437Code(code_point).value_or(kNoGlyph));
    }
  }
  return codes;
}

}  // namespace zormel::screen
