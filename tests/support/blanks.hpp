#pragma once

#include <cstddef>
#include <string>

namespace zormel::testing {

// `count` blanks, for writing out the lines a rewrite makes.
inline std::string Blanks(std::size_t count) { return std::string(count, ' '); }

}  // namespace zormel::testing
