/*
 * Writes a number with its sign character made apart from its digits.
 */
#include "run/number_form.hpp"

#include <cstdlib>

namespace zormel::run {

std::string NumberForm(std::int32_t number) {
  // Widened first, since -2147483648 has no positive counterpart in 32 bits.
  const std::int64_t wide = number;
  return (wide < 0 ? "-" : " ") + std::to_string(std::llabs(wide)) + " ";
}

}  // namespace zormel::run
