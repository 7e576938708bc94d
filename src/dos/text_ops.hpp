#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text operations of the DOS runtime, with its limits and failures. Positions count from 1.
// Results that are parts of a text are views into the argument; keep the argument alive.
namespace zormel::dos {

inline constexpr int kMaxTextLength = 32767;

// a followed by b. Error 5 when the result would be longer than kMaxTextLength.
std::string Join(std::string_view a, std::string_view b);

// The first n characters (all of s for n >= its length). Error 5 for n < 0.
std::string_view LeftPart(std::string_view s, int n);

// Up to n characters from position start; empty past the end. Error 5 for start < 1 or n < 0.
std::string_view MiddlePart(std::string_view s, int start, int n);

// n blanks. Error 5 for n < 0 or n > kMaxTextLength.
std::string_view Blanks(int n);

// n copies of the character whose code is the low 8 bits of code. Error 5 for n < 0 or
// n > kMaxTextLength.
std::string RepeatedCharacter(int n, int code);

// A text of the one character with that code. Error 5 for a code outside 0 to 255.
std::string CharacterOf(int code);

// The code of the first character. Error 5 for an empty text.
int CodeOf(std::string_view s);

// The first position p >= start at which t stands in s, else 0. An empty t gives start while
// start <= the length of s; an empty s always gives 0. Error 5 for start < 1.
int Find(int start, std::string_view s, std::string_view t);

// The letters that change case: a to z and A to Z, and no other byte.
constexpr bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsUpperCase(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLetter(char c) { return IsLowerCase(c) || IsUpperCase(c); }

// s with a to z changed to A to Z; every other byte unchanged.
std::string UpperCase(std::string_view s);

// s with A to Z changed to a to z; every other byte unchanged.
std::string LowerCase(std::string_view s);

// UpperCase(a) < UpperCase(b), without making the copies.
bool LessIgnoringCase(std::string_view a, std::string_view b);

// s without the blanks (32) at its start, at its end, or at both ends. Tabs stay.
std::string_view RemoveLeadingBlanks(std::string_view s);
std::string_view RemoveTrailingBlanks(std::string_view s);
std::string_view RemoveBlanks(std::string_view s);

// A number as the runtime prints it: a sign character (a blank for 0 and above, "-" below), the
// digits, one blank. 61 gives " 61 ".
std::string NumberForm(std::int32_t number);

// The decimal number written at the start of s (leading blanks skipped), 0 when there is none.
double ValueOf(std::string_view s);

}  // namespace zormel::dos
