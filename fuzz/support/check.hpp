#pragma once

#include <string_view>

namespace zormel::fuzz {

// A broken invariant: names it on standard error and aborts, so that libFuzzer keeps the input
// as a crash. Absence of crashes alone would prove little.
[[noreturn]] void Broken(std::string_view invariant);

inline void Check(bool holds, std::string_view invariant) {
  if (!holds) Broken(invariant);
}

}  // namespace zormel::fuzz
