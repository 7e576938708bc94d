/*
 * Text functions that count positions from 1 and raise "Illegal function call" for arguments out
 * of range. Functions that cut or trim return views into the text they were given, so that text
 * must outlive the result; those that build or change text return strings of their own. Trimming
 * works through eight bytes at a time and finishes the rest singly.
 */
#include "dos/text_ops.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/failure.hpp"

namespace zormel::dos {
namespace {

void RefuseNegative(int n) {
  if (n < 0) throw Failure(ErrorNumber::kIllegalFunctionCall);
}

void RefuseOverlong(std::size_t length) {
  if (length > static_cast<std::size_t>(kMaxTextLength)) {
    throw Failure(ErrorNumber::kIllegalFunctionCall);
  }
}

// Eight bytes of s from `at`, with every blank turned into 0: trimming looks at eight bytes at a
// time, since titles and explanations that were centred before carry runs of dozens.
std::uint64_t NonBlanks(std::string_view s, std::size_t at) {
  // The bit counts in the trimming functions rely on the first character being the lowest byte.
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  std::uint64_t bytes;
  // Copied, since `at` need not be aligned for a 64-bit read. The caller makes sure that eight
  // bytes are there.
  std::memcpy(&bytes, s.data() + at, sizeof bytes);
  return bytes ^ kEightBlanks;
}

// Every run of blanks the program makes is a view into this one text.
const std::string& AllBlanks() {
  // Made on the first call and kept until the program ends, so the views that Blanks gives stay
  // valid.
  static const std::string kBlanks(kMaxTextLength, ' ');
  return kBlanks;
}

}  // namespace

std::string Join(std::string_view a, std::string_view b) {
  RefuseOverlong(a.size() + b.size());
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return joined;
}

std::string_view LeftPart(std::string_view s, int n) {
  RefuseNegative(n);
  return s.substr(0, static_cast<std::size_t>(n));
}

// MiddlePart("MENU", 2, 2) is "EN". A start behind the end gives an empty text; without that check
// substr would throw std::out_of_range for it.
std::string_view MiddlePart(std::string_view s, int start, int n) {
  if (start < 1) throw Failure(ErrorNumber::kIllegalFunctionCall);
  RefuseNegative(n);
  const auto first = static_cast<std::size_t>(start - 1);
  if (first >= s.size()) return {};
  return s.substr(first, static_cast<std::size_t>(n));
}

std::string_view Blanks(int n) {
  RefuseNegative(n);
  RefuseOverlong(static_cast<std::size_t>(n));
  return std::string_view(AllBlanks()).substr(0, static_cast<std::size_t>(n));
}

// Just the low byte of `code` counts, so 321 gives the same character as 65, where CharacterOf
// would refuse it.
std::string RepeatedCharacter(int n, int code) {
  RefuseNegative(n);
  RefuseOverlong(static_cast<std::size_t>(n));
  return std::string(static_cast<std::size_t>(n), static_cast<char>(code & 0xFF));
}

std::string CharacterOf(int code) {
  if (code < 0 || code > 255) throw Failure(ErrorNumber::kIllegalFunctionCall);
  return std::string(1, static_cast<char>(code));
}

int CodeOf(std::string_view s) {
  if (s.empty()) throw Failure(ErrorNumber::kIllegalFunctionCall);
  return static_cast<unsigned char>(s.front());
}

// The result counts from the front of `s`, not from `start`: Find(2, "MENU", "N") is 3. 0 means
// not found, and an empty `t` is found at `start` itself unless that lies behind the end.
int Find(int start, std::string_view s, std::string_view t) {
  if (start < 1) throw Failure(ErrorNumber::kIllegalFunctionCall);
  const auto first = static_cast<std::size_t>(start - 1);
  if (s.empty() || first >= s.size()) return 0;
  const std::size_t found = s.find(t, first);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string UpperCase(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) {
    if (IsLowerCase(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string LowerCase(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (IsUpperCase(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  auto folded = [](char c) {
    // Compared as unsigned, so that bytes from 128 up come after the ASCII characters.
    const auto byte = static_cast<unsigned char>(c);
    return IsLowerCase(c) ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
  };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return folded(x) < folded(y); });
}

std::string_view RemoveLeadingBlanks(std::string_view s) {
  std::size_t first = 0;
  for (; first + sizeof(std::uint64_t) <= s.size(); first += sizeof(std::uint64_t)) {
    // The lowest byte that is not 0 is the first one that is no blank.
    if (const std::uint64_t others = NonBlanks(s, first); others != 0) {
      // With three blanks before an M, the lowest set bit is bit 24, and 24 / 8 skips three bytes.
      return s.substr(first + static_cast<std::size_t>(std::countr_zero(others)) / 8);
    }
  }
  while (first < s.size() && s[first] == ' ') ++first;
  return s.substr(first);
}

std::string_view RemoveTrailingBlanks(std::string_view s) {
  std::size_t end = s.size();
  for (; end >= sizeof(std::uint64_t); end -= sizeof(std::uint64_t)) {
    // The highest byte that is not 0 is the last one that is no blank.
    if (const std::uint64_t others = NonBlanks(s, end - sizeof(std::uint64_t)); others != 0) {
      // For "MENU" and four blanks, 33 zero bits lead; 33 / 8 is 4, so four bytes go.
      return s.substr(0, end - static_cast<std::size_t>(std::countl_zero(others)) / 8);
    }
  }
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

std::string_view RemoveBlanks(std::string_view s) {
  return RemoveTrailingBlanks(RemoveLeadingBlanks(s));
}

std::string NumberForm(std::int32_t number) {
  // Widened first, because -2147483648 has no positive counterpart in 32 bits.
  const std::int64_t wide = number;
  return (wide < 0 ? "-" : " ") + std::to_string(wide < 0 ? -wide : wide) + " ";
}

double ValueOf(std::string_view s) {
  // strtod needs a NUL at the end, which a view does not promise. It reads as far as the text
  // makes a number, and gives 0 when there is none.
  const std::string text(RemoveLeadingBlanks(s));
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace zormel::dos
