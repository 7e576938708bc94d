#include "screen/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "screen/cp437.hpp"

namespace zormel::screen {
namespace {

constexpr char kEsc = '\x1b';

// What the bytes at the front of the buffer make: a key, bytes to drop, or not enough yet.
struct Match {
  enum class Kind { kKey, kDrop, kNeedMore };
  Kind kind;
  std::size_t length = 0;
  Key key;
};

Match KeyOf(std::size_t length, Key key) { return {Match::Kind::kKey, length, std::move(key)}; }
Match Drop(std::size_t length) { return {Match::Kind::kDrop, length, {}}; }
Match NeedMore() { return {Match::Kind::kNeedMore, 0, {}}; }

Match MaybeKey(std::size_t length, std::optional<Key> key) {
  return key ? KeyOf(length, std::move(*key)) : Drop(length);
}

bool IsLetter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

// The PC keyboard's scan codes of the letter keys a..z, which Alt+letter reports.
constexpr std::array<unsigned char, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

Key AltLetter(unsigned char letter) {
  return ExtendedKey(kLetterScanCodes[static_cast<unsigned char>(letter | 0x20) - 'a']);
}

Key FunctionKey(int number) {
  return ExtendedKey(static_cast<unsigned char>(static_cast<int>(ScanCode::kF1) + number - 1));
}

template <typename Code, std::size_t kSize>
std::optional<Key> Lookup(const std::pair<Code, ScanCode> (&table)[kSize], Code code) {
  for (const auto& [entry_code, scan_code] : table) {
    if (entry_code == code) return ExtendedKey(scan_code);
  }
  return std::nullopt;
}

// The keys whose sequence ends in one letter, after CSI or SS3 and any modifier parameters
// (rxvt's shifted cursor keys end in a small letter).
std::optional<Key> CursorKey(char final_byte) {
  static constexpr std::pair<char, ScanCode> kCursorKeys[] = {
      {'A', ScanCode::kUp},    {'B', ScanCode::kDown}, {'C', ScanCode::kRight},
      {'D', ScanCode::kLeft},  {'a', ScanCode::kUp},   {'b', ScanCode::kDown},
      {'c', ScanCode::kRight}, {'d', ScanCode::kLeft}, {'H', ScanCode::kHome},
      {'F', ScanCode::kEnd},
  };
  if (final_byte >= 'P' && final_byte <= 'S') return FunctionKey(final_byte - 'P' + 1);
  return Lookup(kCursorKeys, final_byte);
}

// VT220 numbered keys, CSI n ~ (rxvt ends shifted and control forms with $ ^ @).
std::optional<Key> NumberedKey(int number) {
  static constexpr std::pair<int, ScanCode> kEditingKeys[] = {
      {1, ScanCode::kHome},   {2, ScanCode::kInsert},   {3, ScanCode::kDelete}, {4, ScanCode::kEnd},
      {5, ScanCode::kPageUp}, {6, ScanCode::kPageDown}, {7, ScanCode::kHome},   {8, ScanCode::kEnd},
  };
  if (number >= 11 && number <= 15) return FunctionKey(number - 10);
  if (number >= 17 && number <= 21) return FunctionKey(number - 11);
  return Lookup(kEditingKeys, number);
}

// The numeric keypad in application mode (SS3 and a letter), should the terminal be in it.
std::optional<Key> KeypadKey(char final_byte) {
  constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
  constexpr std::string_view kKeypadKeys = "*+,-./0123456789=";
  if (final_byte == 'M') return Key{"\r"};
  const std::size_t at = kKeypadFinals.find(final_byte);
  if (at == std::string_view::npos) return std::nullopt;
  return Key{kKeypadKeys[at]};
}

bool IsParameterByte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
// rxvt ends its shifted keys with '$', an intermediate byte by the standard; since we ask the
// terminal for nothing, no reply with a real '$' intermediate can come.
bool IsIntermediateByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F && byte != '$'; }
bool IsFinalByte(unsigned char byte) { return (byte >= 0x40 && byte <= 0x7E) || byte == '$'; }

// The first parameter when the parameters are plain numbers (n or n;m), else nullopt:
// private forms (mouse reports, replies) start with < = > ?.
std::optional<int> FirstNumber(std::string_view parameters) {
  if (!std::all_of(parameters.begin(), parameters.end(),
                   [](char c) { return (c >= '0' && c <= '9') || c == ';'; })) {
    return std::nullopt;
  }
  int number = 0;
  for (char c : parameters.substr(0, parameters.find(';'))) {
    number = std::min(number * 10 + (c - '0'), 1000);
  }
  return number;
}

// ESC [ ... or ESC O ...: parameters, intermediates and a final byte, as ECMA-48 has them.
Match ControlSequence(std::string_view bytes, bool ss3) {
  std::size_t end = 2;
  while (end < bytes.size() && IsParameterByte(bytes[end])) ++end;
  const std::size_t parameters_end = end;
  while (end < bytes.size() && IsIntermediateByte(bytes[end])) ++end;
  if (end == bytes.size()) return NeedMore();
  if (!IsFinalByte(bytes[end])) return Drop(end);

  const std::size_t length = end + 1;
  if (parameters_end != end) return Drop(length);
  const char final_byte = bytes[end];
  const std::optional<int> number = FirstNumber(bytes.substr(2, parameters_end - 2));
  if (!number) return Drop(length);
  if (ss3) {
    std::optional<Key> key = CursorKey(final_byte);
    return MaybeKey(length, key ? key : KeypadKey(final_byte));
  }
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    return MaybeKey(length, NumberedKey(*number));
  }
  return MaybeKey(length, CursorKey(final_byte));
}

// The Linux console's F1..F5: ESC [ [ A..E.
Match LinuxConsoleFunctionKey(std::string_view bytes) {
  if (bytes.size() < 4) return NeedMore();
  if (bytes[3] < 'A' || bytes[3] > 'E') return Drop(4);
  return KeyOf(4, FunctionKey(bytes[3] - 'A' + 1));
}

// One UTF-8 character starting at `start`: its code point and where it ends; a broken one
// ends before the first byte that does not belong to it.
struct Utf8Character {
  std::optional<char32_t> code_point;
  std::size_t end;
  bool complete;
};

Utf8Character DecodeUtf8(std::string_view bytes, std::size_t start) {
  const auto lead = static_cast<unsigned char>(bytes[start]);
  std::size_t size = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return {std::nullopt, start + 1, true};
  }
  for (std::size_t at = start + 1; at < start + size; ++at) {
    if (at == bytes.size()) return {std::nullopt, at, false};
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte & 0xC0) != 0x80) return {std::nullopt, at, true};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  if (code_point < smallest) return {std::nullopt, start + size, true};
  return {code_point, start + size, true};
}

Match Utf8Key(std::string_view bytes) {
  const Utf8Character character = DecodeUtf8(bytes, 0);
  if (!character.complete) return NeedMore();
  std::optional<std::uint8_t> code;
  if (character.code_point) code = Cp437Code(*character.code_point);
  return MaybeKey(character.end,
                  code ? std::optional<Key>(Key{static_cast<char>(*code)}) : std::nullopt);
}

Match EscapeSequence(std::string_view bytes) {
  if (bytes.size() == 1) return NeedMore();
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (second == '[') {
    if (bytes.size() > 2 && bytes[2] == '[') return LinuxConsoleFunctionKey(bytes);
    return ControlSequence(bytes, false);
  }
  if (second == 'O') return ControlSequence(bytes, true);
  if (second == kEsc) return KeyOf(1, Key{kEsc});
  if (IsLetter(second)) return KeyOf(2, AltLetter(second));
  if (second >= 0x80) {
    // Alt with a non-ASCII character: no PC key, and its bytes must not leak as a character.
    const Utf8Character character = DecodeUtf8(bytes, 1);
    return character.complete ? Drop(character.end) : NeedMore();
  }
  return Drop(2);
}

Match SingleByte(unsigned char byte) {
  switch (byte) {
    case 0x00:
      return Drop(1);  // Ctrl+@: no character code of its own on the PC
    case 0x08:
    case 0x7F:
      return KeyOf(1, Key{"\b"});
    case '\r':
    case '\n':
      return KeyOf(1, Key{"\r"});
    default:
      return KeyOf(1, Key{static_cast<char>(byte)});
  }
}

// What the terminal's own sequences say about the front of the buffer: a key when one of
// them is there whole, kNeedMore when the buffer is the start of one, else nullopt.
std::optional<Match> TerminalSequence(std::string_view bytes,
                                      const std::vector<KeySequence>& sequences) {
  const KeySequence* longest = nullptr;
  bool could_grow = false;
  for (const KeySequence& sequence : sequences) {
    if (bytes.starts_with(sequence.bytes)) {
      if (longest == nullptr || sequence.bytes.size() > longest->bytes.size()) {
        longest = &sequence;
      }
    } else if (std::string_view(sequence.bytes).starts_with(bytes)) {
      could_grow = true;
    }
  }
  if (longest != nullptr) return KeyOf(longest->bytes.size(), longest->key);
  if (could_grow) return NeedMore();
  return std::nullopt;
}

Match FrontMatch(std::string_view bytes, const std::vector<KeySequence>& terminal_sequences) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) {
    std::optional<Match> match = TerminalSequence(bytes, terminal_sequences);
    return match ? std::move(*match) : EscapeSequence(bytes);
  }
  if (first >= 0x80) return Utf8Key(bytes);
  return SingleByte(first);
}

// An unfinished sequence once the input has gone quiet.
Match Settle(std::string_view bytes) {
  if (bytes == std::string_view(&kEsc, 1)) return KeyOf(1, Key{kEsc});
  if (bytes.size() == 2 && bytes[0] == kEsc && IsLetter(bytes[1])) {
    return KeyOf(2, AltLetter(bytes[1]));
  }
  return Drop(bytes.size());
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminal_sequences) {
  for (KeySequence& sequence : terminal_sequences) {
    if (sequence.bytes.size() >= 2 && sequence.bytes[0] == kEsc) {
      terminal_sequences_.push_back(std::move(sequence));
    }
  }
}

void KeyDecoder::Feed(std::string_view bytes) { buffer_.append(bytes); }

Key KeyDecoder::Next(Duration idle) {
  while (!buffer_.empty()) {
    Match match = FrontMatch(buffer_, terminal_sequences_);
    if (match.kind == Match::Kind::kNeedMore) {
      if (idle < kEscapeDelay) return {};
      match = Settle(buffer_);
    }
    buffer_.erase(0, match.length);
    if (match.kind == Match::Kind::kKey) return match.key;
  }
  return {};
}

}  // namespace zormel::screen
