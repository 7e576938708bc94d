/*
 * Prints the invariant by explicit length, as a view need not end in NUL, then aborts.
 */
#include "support/check.hpp"

#include <cstdio>
#include <cstdlib>

namespace zormel::fuzz {

void Broken(std::string_view invariant) {
  std::fprintf(stderr, "broken invariant: %.*s\n", static_cast<int>(invariant.size()),
               invariant.data());
  std::abort();
}

}  // namespace zormel::fuzz
