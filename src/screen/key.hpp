#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zormel::screen {

// A key as the PC keyboard gives it: "" for no key, one character for a key with a character
// code, or code 0 followed by the PC scan code for an extended key (F1 is "\0\x3B"). Beyond
// the PC, a paste from the terminal comes as one key of its own (see PastedKey), so that no
// prompt takes pasted text for key choices.
using Key = std::string;

inline Key ExtendedKey(unsigned char scan_code) { return Key{'\0', static_cast<char>(scan_code)}; }

inline bool IsExtendedKey(const Key& key) { return key.size() == 2 && key[0] == '\0'; }

// A paste: code 0 twice, then the pasted characters as the keys that type them (code page 437,
// line ends as Enter, 13). No PC key starts so. `characters` must not be empty.
inline Key PastedKey(std::string_view characters) { return Key(2, '\0') + Key(characters); }
inline bool IsPaste(const Key& key) { return key.size() > 2 && key[0] == '\0' && key[1] == '\0'; }
// The pasted characters of a paste key.
inline std::string_view PastedCharacters(const Key& key) { return std::string_view(key).substr(2); }

// The keys whose PC code changes with Shift, Ctrl or Alt; F1 to F12 come first, in order.
enum class PhysicalKey {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kTab,
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The key the PC reports for a physical key held with modifiers. As on the PC, Alt wins over
// Ctrl and Ctrl over Shift, and Shift changes only the function keys and Tab (Shift+Tab is
// "\0\x0F"; Tab alone is the character 9).
Key PcKey(PhysicalKey physical_key, Modifiers modifiers = {});

// The same key with Alt added, for a key PcKey gives; nullopt for any other.
std::optional<Key> WithAlt(const Key& key);

// Alt with the main-keyboard key that types `character`: a letter of either case, a digit,
// - = [ ] ; ' ` \ , . /, Backspace (8 or 127) or Enter (13); nullopt for any other.
std::optional<Key> AltCharacterKey(unsigned char character);

}  // namespace zormel::screen
