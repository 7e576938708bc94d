#pragma once

#include <string>

namespace zormel::screen {

inline constexpr int kCreditTextLength = 14;

// The credit text of the sign-on screen's version label: kCreditTextLength characters, the same at
// every call. Fails in no way.
std::string CreditText();

}  // namespace zormel::screen
