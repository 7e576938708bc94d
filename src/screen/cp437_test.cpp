#include "screen/cp437.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "support/scoped_environment.hpp"

namespace zormel::screen {
namespace {

// One code with the exact bytes expected from each glyph set.
struct GlyphCase {
  std::uint8_t code;
  std::string_view utf8;
  std::string_view ascii;
};

constexpr GlyphCase kGlyphCases[] = {
    {0, " ", " "},   {1, "☺", "o"},        {16, "►", ">"},  {17, "◄", "<"},  {24, "↑", "^"},
    {31, "▼", "v"},  {65, "A", "A"},       {126, "~", "~"}, {127, "⌂", "^"}, {128, "Ç", "C"},
    {130, "é", "e"}, {154, "Ü", "U"},      {158, "₧", "P"}, {176, "░", "#"}, {179, "│", "|"},
    {181, "╡", "+"}, {186, "║", "|"},      {187, "╗", "+"}, {191, "┐", "+"}, {196, "─", "-"},
    {198, "╞", "+"}, {205, "═", "="},      {217, "┘", "+"}, {218, "┌", "+"}, {219, "█", "#"},
    {223, "▀", "#"}, {224, "α", "a"},      {227, "π", "p"}, {236, "∞", "8"}, {248, "°", "o"},
    {254, "■", "#"}, {255, "\u00A0", " "},
};

TEST(Cp437Test, GlyphsOfBothSets) {
  for (const GlyphCase& glyph_case : kGlyphCases) {
    SCOPED_TRACE(static_cast<int>(glyph_case.code));
    EXPECT_EQ(Glyph(glyph_case.code, GlyphSet::kUtf8), glyph_case.utf8);
    EXPECT_EQ(Glyph(glyph_case.code, GlyphSet::kAscii), glyph_case.ascii);
  }
}

// A table shifted by one entry or holding a duplicate shows as two codes with one glyph.
TEST(Cp437Test, EveryCodeButZeroHasAGlyphOfItsOwn) {
  // Code 0 is left out because it shares the blank with code 32. Code 255, the no-break space, has
  // bytes of its own and counts separately, which makes 255 glyphs.
  std::set<std::string_view> glyphs;
  for (int code = 1; code < 256; ++code) glyphs.insert(Glyph(code, GlyphSet::kUtf8));
  EXPECT_EQ(glyphs.size(), 255u);
}

TEST(Cp437Test, AsciiStandInsAreSinglePrintableCharacters) {
  for (int code = 0; code < 256; ++code) {
    const std::string_view glyph = Glyph(code, GlyphSet::kAscii);
    // Has to be an ASSERT: the lines below read glyph[0], which an empty view does not have.
    ASSERT_EQ(glyph.size(), 1u) << code;
    EXPECT_GE(glyph[0], ' ') << code;
    EXPECT_LE(glyph[0], '~') << code;
  }
}

TEST(Cp437Test, UpperHalfCodesComeBackFromTheirGlyphs) {
  for (int code = 128; code < 256; ++code) {
    const std::string_view glyph = Glyph(code, GlyphSet::kUtf8);
    // Decode the two- or three-byte UTF-8 form by hand: all upper-half glyphs are in the BMP.
    const auto lead = static_cast<unsigned char>(glyph[0]);
    // The lead byte keeps five payload bits in a two-byte form and four in a three-byte form. For
    // C3 A9, 3 shifted left by six is C0, and with 29 it becomes E9, which must give code 130.
    char32_t code_point = glyph.size() == 2 ? lead & 0x1F : lead & 0x0F;
    for (std::size_t at = 1; at < glyph.size(); ++at) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(glyph[at]) & 0x3F);
    }
    EXPECT_EQ(Cp437Code(code_point), std::optional<std::uint8_t>(code)) << code;
  }
}

TEST(Cp437Test, CodePointsOutsideTheUpperHalfHaveNoCode) {
  // The first four are in the table, but below 128, where Cp437Code does not look. The last three
  // are not in it at all.
  for (char32_t code_point : {U'A', U'☺', U'►', U'⌂', U'€', U'\u00C0', U'\U0001F600'}) {
    EXPECT_EQ(Cp437Code(code_point), std::nullopt) << static_cast<std::uint32_t>(code_point);
  }
}

TEST(Cp437Test, EveryCodeThatShowsComesBackFromItsUtf8Spelling) {
  std::string codes;
  // Codes below 0x20 and 0x7F are left out because Cp437Text turns them into "?", so they cannot
  // come back.
  for (int code = 0x20; code < 256; ++code) {
    if (code != 0x7F) codes += static_cast<char>(code);
  }
  EXPECT_EQ(Cp437Text(Utf8Spelling(codes)), codes);
}

// The three variables stand in their order of precedence; name only labels the case in a failure
// message.
struct LocaleCase {
  const char* name;
  const char* lc_all;
  const char* lc_ctype;
  const char* lang;
  GlyphSet expected;
};

// The names that end in "zz" are taken to be installed nowhere.
TEST(Cp437Test, GlyphSetFollowsTheLocaleAlsoWhenItIsNotInstalled) {
  // "C" is answered by the codeset of the opened locale. The ZZ names test the fallback that reads
  // the name itself, which works only while newlocale fails for them.
  const LocaleCase cases[] = {
      {"installed UTF-8", "C.UTF-8", nullptr, nullptr, GlyphSet::kUtf8},
      {"installed plain", "C", nullptr, nullptr, GlyphSet::kAscii},
      {"LANG names UTF-8", nullptr, nullptr, "en_ZZ.UTF-8", GlyphSet::kUtf8},
      {"spelt utf8", nullptr, nullptr, "de_ZZ.utf8", GlyphSet::kUtf8},
      {"with a modifier", nullptr, nullptr, "sr_ZZ.UTF-8@latin", GlyphSet::kUtf8},
      {"LC_CTYPE before LANG", nullptr, "en_ZZ.UTF-8", "C", GlyphSet::kUtf8},
      {"LC_ALL before the rest", "fr_ZZ.ISO-8859-1", "en_ZZ.UTF-8", "en_ZZ.UTF-8",
       GlyphSet::kAscii},
      {"an empty LC_ALL counts as unset", "", nullptr, "en_ZZ.UTF-8", GlyphSet::kUtf8},
      {"another codeset", nullptr, nullptr, "en_ZZ.ISO-8859-15", GlyphSet::kAscii},
      {"no codeset", nullptr, nullptr, "en_ZZ", GlyphSet::kAscii},
      {"UTF-8 elsewhere in the name", nullptr, nullptr, "UTF-8_ZZ", GlyphSet::kAscii},
  };
  for (const LocaleCase& locale_case : cases) {
    SCOPED_TRACE(locale_case.name);
    // All three variables are given for each case, so that the environment of whoever runs the
    // tests does not decide the result. The objects need names to last until after the call below.
    const testing::ScopedEnvironment lc_all("LC_ALL", locale_case.lc_all);
    const testing::ScopedEnvironment lc_ctype("LC_CTYPE", locale_case.lc_ctype);
    const testing::ScopedEnvironment lang("LANG", locale_case.lang);
    EXPECT_EQ(GlyphSetOfLocale(), locale_case.expected);
  }
}

TEST(Cp437Test, TextOfAUtf8NameShowsEachCharacterInOneCell) {
  // A hex escape takes in every hex digit that follows, so the character after an escaped byte
  // must not be one: "\xC3Z" works, "\xC3A" would not.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"MENU.MDF", "MENU.MDF"},
      {"caf\xC3\xA9 \xC3\x9C", "caf\x82 \x9A"},
      {"\xCE\xB1\xE2\x95\x90", "\xE0\xCD"},    // two code points of the upper half
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "??"},  // no glyph on the PC
      {"\xE2\x96\x91", "\xB0"},                // a three-byte character
      {"CAF\xC9.MDF", "CAF?.MDF"},             // a Latin-1 byte
      // Control characters would be carried out on the screen: a new line, the bell.
      {"a\nb\x07\x7F", "a?b??"},
      // A byte that is no UTF-8, a broken and an overlong form: one "?" for each byte.
      {"x\xFFy\xC3", "x?y?"},
      {"\xE2\x95z", "??z"},
      {"\xC3Z", "?Z"},
      {"\xC0\xAF", "??"},
  };
  for (const auto& [utf8, codes] : cases) {
    SCOPED_TRACE(std::string(utf8));
    EXPECT_EQ(Cp437Text(utf8), codes);
  }
}

}  // namespace
}  // namespace zormel::screen
