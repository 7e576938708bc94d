#pragma once

#include <array>
#include <string_view>

namespace zormel::files {

// The first characters of the lines a pass must look at one by one; every other line is one it
// copies or passes over as it stands.
class LineKinds {
 public:
  constexpr explicit LineKinds(std::string_view first_characters) {
    for (const char c : first_characters) kinds_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Has(char first) const { return kinds_[static_cast<unsigned char>(first)]; }

 private:
  std::array<bool, 256> kinds_{};
};

}  // namespace zormel::files
