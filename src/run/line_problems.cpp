/*
 * Puts problems into words from the numbers passed in; nothing here checks a length against a
 * limit, so the caller decides that first.
 */
#include "run/line_problems.hpp"

#include <string_view>

namespace zormel::run {
namespace {

// Wording only, shared so that both messages that use it name the same limit.
constexpr std::string_view kLongestText = "32,767 characters";

}  // namespace

std::string LineTooLong() { return "a line longer than " + std::string(kLongestText); }

std::string TextTooLongForField(char kind, int length, int width) {
  const std::string what = kind == '%' ? "a title" : "an explanation";
  return what + " longer than " + std::to_string(width) + " characters (" + std::to_string(length) +
         ")";
}

// With 300 and 40000 it reads "a selection of 300 characters filled out to 40000 is longer than
// 32,767 characters".
std::string SelectionTooLong(int length, int width) {
  return "a selection of " + std::to_string(length) + " characters filled out to " +
         std::to_string(width) + " is longer than " + std::string(kLongestText);
}

}  // namespace zormel::run
