#include "screen/credit_text.hpp"

#include <array>
#include <cstddef>

#include "dos/text_ops.hpp"

namespace zormel::screen {
namespace {

using dos::CharacterOf;
using dos::CodeOf;
using dos::MiddlePart;

// The text is kept shifted, each character by twice its position, so that it does not stand
// readable in the binary.
constexpr std::array<int, kCreditTextLength> kStoredCodes = {111, 105, 116, 125, 42,  114, 119,
                                                             124, 119, 52,  138, 129, 126, 149};

// Each stored code must be a character itself and still be one when shifted back.
constexpr bool StoredCodesInRange() {
  for (std::size_t i = 0; i < kStoredCodes.size(); ++i) {
    const int shift = 2 * static_cast<int>(i + 1);
    if (kStoredCodes[i] < shift || kStoredCodes[i] > 255) return false;
  }
  return true;
}
static_assert(StoredCodesInRange());

}  // namespace

std::string CreditText() {
  std::string stored;
  for (const int code : kStoredCodes) stored += CharacterOf(code);
  std::string shown;
  for (int i = 1; i <= static_cast<int>(stored.size()); ++i) {
    shown += CharacterOf(CodeOf(MiddlePart(stored, i, 1)) - 2 * i);
  }
  return shown;
}

}  // namespace zormel::screen
