#include "screen/key.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace zormel::screen {
namespace {

// The PC codes of one physical key: alone, with Shift, with Ctrl, with Alt.
struct PcCodes {
  unsigned char plain;
  unsigned char shift;
  unsigned char ctrl;
  unsigned char alt;
};

constexpr unsigned char kTabCharacter = 9;

// In the order of PhysicalKey.
constexpr std::array<PcCodes, 23> kPcCodes = {{
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {71, 71, 119, 151},    // Home
    {72, 72, 141, 152},    // Up
    {73, 73, 132, 153},    // PgUp
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {79, 79, 117, 159},    // End
    {80, 80, 145, 160},    // Down
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Ins
    {83, 83, 147, 163},    // Del
    {kTabCharacter, 15, 148, 165},
}};

// The scan codes of the main keyboard's keys that Alt reports, by the character they type.
constexpr std::array<std::pair<char, unsigned char>, 49> kAltCharacters = {{
    {'q', 16},  {'w', 17},  {'e', 18},  {'r', 19},  {'t', 20},  {'y', 21},  {'u', 22},
    {'i', 23},  {'o', 24},  {'p', 25},  {'[', 26},  {']', 27},  {'a', 30},  {'s', 31},
    {'d', 32},  {'f', 33},  {'g', 34},  {'h', 35},  {'j', 36},  {'k', 37},  {'l', 38},
    {';', 39},  {'\'', 40}, {'`', 41},  {'\\', 43}, {'z', 44},  {'x', 45},  {'c', 46},
    {'v', 47},  {'b', 48},  {'n', 49},  {'m', 50},  {',', 51},  {'.', 52},  {'/', 53},
    {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125}, {'7', 126},
    {'8', 127}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131}, {'\b', 14}, {'\r', 28},
}};

}  // namespace

Key PcKey(PhysicalKey physical_key, Modifiers modifiers) {
  const PcCodes& codes = kPcCodes.at(static_cast<std::size_t>(physical_key));
  if (modifiers.alt) return ExtendedKey(codes.alt);
  if (modifiers.ctrl) return ExtendedKey(codes.ctrl);
  if (modifiers.shift) return ExtendedKey(codes.shift);
  if (codes.plain == kTabCharacter) return Key(1, static_cast<char>(kTabCharacter));
  return ExtendedKey(codes.plain);
}

std::optional<Key> WithAlt(const Key& key) {
  constexpr Modifiers kEachModifier[] = {{}, {.shift = true}, {.ctrl = true}, {.alt = true}};
  for (std::size_t at = 0; at < kPcCodes.size(); ++at) {
    const auto physical_key = static_cast<PhysicalKey>(at);
    for (const Modifiers& modifiers : kEachModifier) {
      if (PcKey(physical_key, modifiers) == key) return PcKey(physical_key, {.alt = true});
    }
  }
  return std::nullopt;
}

std::optional<Key> AltCharacterKey(unsigned char character) {
  if (character >= 'A' && character <= 'Z') character = character - 'A' + 'a';
  if (character == 0x7F) character = '\b';
  const auto entry = std::find_if(
      kAltCharacters.begin(), kAltCharacters.end(),
      [&](const auto& pair) { return static_cast<unsigned char>(pair.first) == character; });
  if (entry == kAltCharacters.end()) return std::nullopt;
  return ExtendedKey(entry->second);
}

}  // namespace zormel::screen
