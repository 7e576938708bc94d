#pragma once

#include "screen/key.hpp"

namespace zormel::testing {

// PC scan codes of the extended keys, for spelling the keys a test types or expects.
enum class ScanCode : unsigned char {
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
};

inline screen::Key ExtendedKey(ScanCode scan_code) {
  return screen::ExtendedKey(static_cast<unsigned char>(scan_code));
}

}  // namespace zormel::testing
