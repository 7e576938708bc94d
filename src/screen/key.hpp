#pragma once

#include <string>

namespace zormel::screen {

// A key as the PC keyboard gives it: "" for no key, one character for a key with a character
// code, or code 0 followed by the PC scan code for an extended key (F1 is "\0\x3B").
using Key = std::string;

// PC scan codes of the extended keys.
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

inline Key ExtendedKey(unsigned char scan_code) { return Key{'\0', static_cast<char>(scan_code)}; }
inline Key ExtendedKey(ScanCode scan_code) {
  return ExtendedKey(static_cast<unsigned char>(scan_code));
}

inline bool IsExtendedKey(const Key& key) { return key.size() == 2 && key[0] == '\0'; }

}  // namespace zormel::screen
