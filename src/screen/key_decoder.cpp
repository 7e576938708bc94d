#include "screen/key_decoder.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "screen/cp437.hpp"
#include "screen/utf8.hpp"

namespace zormel::screen {
namespace {

constexpr char kEsc = '\x1b';

// What the bytes at the front of the buffer make: a key, bytes to drop, or not enough yet.
struct Match {
  enum class Kind { kKey, kDrop, kNeedMore, kPasteStart };
  Kind kind;
  std::size_t length = 0;
  Key key;
};

Match KeyOf(std::size_t length, Key key) { return {Match::Kind::kKey, length, std::move(key)}; }
Match Drop(std::size_t length) { return {Match::Kind::kDrop, length, {}}; }
Match NeedMore() { return {Match::Kind::kNeedMore, 0, {}}; }
Match PasteStart(std::size_t length) { return {Match::Kind::kPasteStart, length, {}}; }

// What a bracketed paste begins and ends with: CSI 200 ~ and CSI 201 ~.
constexpr int kPasteStartNumber = 200;
constexpr std::string_view kPasteEnd = "\x1b[201~";

Match MaybeKey(std::size_t length, std::optional<Key> key) {
  return key ? KeyOf(length, std::move(*key)) : Drop(length);
}

// What an xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8) says; Meta counts
// as Alt, which is what the Alt key sends where it is set up as Meta.
Modifiers XtermModifiers(int parameter) {
  if (parameter < 2) return {};
  const int bits = parameter - 1;
  return {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 10) != 0};
}

Modifiers Combined(Modifiers a, Modifiers b) {
  return {.shift = a.shift || b.shift, .ctrl = a.ctrl || b.ctrl, .alt = a.alt || b.alt};
}

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};

PhysicalKey FunctionKey(int number) { return static_cast<PhysicalKey>(number - 1); }

// The keys whose sequence ends in a letter, after CSI or SS3 and any parameters.
std::optional<PhysicalKey> CursorKey(char final_byte) {
  static constexpr std::pair<char, PhysicalKey> kCursorKeys[] = {
      {'A', PhysicalKey::kUp},   {'B', PhysicalKey::kDown}, {'C', PhysicalKey::kRight},
      {'D', PhysicalKey::kLeft}, {'H', PhysicalKey::kHome}, {'F', PhysicalKey::kEnd},
      {'P', PhysicalKey::kF1},   {'Q', PhysicalKey::kF2},   {'R', PhysicalKey::kF3},
      {'S', PhysicalKey::kF4},
  };
  for (const auto& [entry_final, physical_key] : kCursorKeys) {
    if (entry_final == final_byte) return physical_key;
  }
  return std::nullopt;
}

// rxvt's cursor keys with a modifier end in a small letter: CSI a..d with Shift, SS3 a..d
// with Ctrl.
std::optional<PhysicalKey> RxvtCursorKey(char final_byte) {
  if (final_byte < 'a' || final_byte > 'd') return std::nullopt;
  return CursorKey(static_cast<char>(final_byte - 'a' + 'A'));
}

// VT220 numbered keys, CSI n ~. Keys 25 to 34 are the VT220's F13 to F20, which rxvt and the
// Linux console send for Shift+F3 to Shift+F10.
struct NumberedKey {
  PhysicalKey physical_key;
  Modifiers implied;
};

std::optional<NumberedKey> NumberedKeyOf(int number) {
  static constexpr std::pair<int, PhysicalKey> kEditingKeys[] = {
      {1, PhysicalKey::kHome}, {2, PhysicalKey::kInsert}, {3, PhysicalKey::kDelete},
      {4, PhysicalKey::kEnd},  {5, PhysicalKey::kPageUp}, {6, PhysicalKey::kPageDown},
      {7, PhysicalKey::kHome}, {8, PhysicalKey::kEnd},    {23, PhysicalKey::kF11},
      {24, PhysicalKey::kF12},
  };
  static constexpr int kShiftedFunctionKeys[] = {25, 26, 28, 29, 31, 32, 33, 34};
  if (number >= 11 && number <= 15) return NumberedKey{FunctionKey(number - 10), {}};
  if (number >= 17 && number <= 21) return NumberedKey{FunctionKey(number - 11), {}};
  for (const auto& [entry_number, physical_key] : kEditingKeys) {
    if (entry_number == number) return NumberedKey{physical_key, {}};
  }
  const auto* shifted =
      std::find(std::begin(kShiftedFunctionKeys), std::end(kShiftedFunctionKeys), number);
  if (shifted == std::end(kShiftedFunctionKeys)) return std::nullopt;
  return NumberedKey{FunctionKey(3 + static_cast<int>(shifted - std::begin(kShiftedFunctionKeys))),
                     kShift};
}

// rxvt marks the numbered keys with a modifier by the last byte instead of a parameter.
std::optional<Modifiers> NumberedKeySuffix(char final_byte) {
  switch (final_byte) {
    case '~':
      return Modifiers{};
    case '$':
      return kShift;
    case '^':
      return kCtrl;
    case '@':
      return Modifiers{.shift = true, .ctrl = true};
    default:
      return std::nullopt;
  }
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

// The first two parameters of a control sequence, 0 where absent, and how many it has.
struct Parameters {
  int count = 0;
  int first = 0;
  int second = 0;
};

// The parameters when they are plain numbers (n;m;...), else nullopt: private forms (mouse
// reports, replies) start with < = > ?.
std::optional<Parameters> PlainParameters(std::string_view text) {
  if (!std::all_of(text.begin(), text.end(),
                   [](char c) { return (c >= '0' && c <= '9') || c == ';'; })) {
    return std::nullopt;
  }
  Parameters parameters;
  if (text.empty()) return parameters;
  parameters.count = 1;
  int* number = &parameters.first;
  for (char c : text) {
    if (c == ';') {
      ++parameters.count;
      number = parameters.count == 2 ? &parameters.second : nullptr;
    } else if (number != nullptr) {
      *number = std::min(*number * 10 + (c - '0'), 1000);
    }
  }
  return parameters;
}

std::optional<Key> CsiKey(const Parameters& parameters, char final_byte) {
  if (const std::optional<Modifiers> suffix = NumberedKeySuffix(final_byte)) {
    const std::optional<NumberedKey> numbered = NumberedKeyOf(parameters.first);
    if (!numbered) return std::nullopt;
    Modifiers modifiers = Combined(numbered->implied, *suffix);
    if (final_byte == '~') modifiers = Combined(modifiers, XtermModifiers(parameters.second));
    return PcKey(numbered->physical_key, modifiers);
  }
  if (final_byte == 'Z') return PcKey(PhysicalKey::kTab, kShift);
  if (const std::optional<PhysicalKey> shifted = RxvtCursorKey(final_byte)) {
    return PcKey(*shifted, kShift);
  }
  const std::optional<PhysicalKey> physical_key = CursorKey(final_byte);
  if (!physical_key) return std::nullopt;
  // xterm puts the modifier second (CSI 1;5D); a lone parameter is no modifier.
  return PcKey(*physical_key, XtermModifiers(parameters.second));
}

std::optional<Key> Ss3Key(const Parameters& parameters, char final_byte) {
  if (const std::optional<PhysicalKey> with_ctrl = RxvtCursorKey(final_byte)) {
    return PcKey(*with_ctrl, kCtrl);
  }
  const std::optional<PhysicalKey> physical_key = CursorKey(final_byte);
  if (!physical_key) return KeypadKey(final_byte);
  // Older terminals send the modifier as the only parameter (SS3 5 D), newer ones second.
  const int modifier = parameters.count >= 2 ? parameters.second : parameters.first;
  return PcKey(*physical_key, XtermModifiers(modifier));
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
  const std::optional<Parameters> parameters = PlainParameters(bytes.substr(2, parameters_end - 2));
  if (!parameters) return Drop(length);
  const char final_byte = bytes[end];
  if (!ss3 && final_byte == '~' && parameters->count == 1 &&
      parameters->first == kPasteStartNumber) {
    return PasteStart(length);
  }
  return MaybeKey(length, ss3 ? Ss3Key(*parameters, final_byte) : CsiKey(*parameters, final_byte));
}

// The Linux console's F1..F5: ESC [ [ A..E.
Match LinuxConsoleFunctionKey(std::string_view bytes) {
  if (bytes.size() < 4) return NeedMore();
  if (bytes[3] < 'A' || bytes[3] > 'E') return Drop(4);
  return KeyOf(4, PcKey(FunctionKey(bytes[3] - 'A' + 1)));
}

Match Utf8Key(std::string_view bytes) {
  const Utf8Character character = DecodeUtf8(bytes, 0);
  if (!character.complete) return NeedMore();
  std::optional<std::uint8_t> code;
  if (character.code_point) code = Cp437Code(*character.code_point);
  return MaybeKey(character.end,
                  code ? std::optional<Key>(Key{static_cast<char>(*code)}) : std::nullopt);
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

// The sequence of a key at the front of bytes that start with Esc: one of the terminal's own,
// a control sequence or the Linux console's F1..F5; nullopt when the bytes are none of them.
std::optional<Match> KeySequenceAt(std::string_view bytes,
                                   const std::vector<KeySequence>& terminal_sequences) {
  if (std::optional<Match> match = TerminalSequence(bytes, terminal_sequences)) return match;
  if (bytes.size() == 1) return NeedMore();
  if (bytes[1] == '[') {
    if (bytes.size() > 2 && bytes[2] == '[') return LinuxConsoleFunctionKey(bytes);
    return ControlSequence(bytes, false);
  }
  if (bytes[1] == 'O') return ControlSequence(bytes, true);
  return std::nullopt;
}

// Esc before a key's whole sequence is how rxvt and the Linux console send Alt with it.
Match AltBeforeSequence(std::string_view bytes,
                        const std::vector<KeySequence>& terminal_sequences) {
  std::optional<Match> inner = KeySequenceAt(bytes.substr(1), terminal_sequences);
  if (!inner) return KeyOf(1, Key{kEsc});
  switch (inner->kind) {
    case Match::Kind::kNeedMore:
      return NeedMore();
    case Match::Kind::kDrop:
      return Drop(1 + inner->length);
    case Match::Kind::kPasteStart:
      return KeyOf(1, Key{kEsc});
    case Match::Kind::kKey:
      break;
  }
  std::optional<Key> with_alt = WithAlt(inner->key);
  return with_alt ? KeyOf(1 + inner->length, std::move(*with_alt)) : KeyOf(1, Key{kEsc});
}

Match EscapeSequence(std::string_view bytes, const std::vector<KeySequence>& terminal_sequences) {
  if (std::optional<Match> match = KeySequenceAt(bytes, terminal_sequences)) return *match;
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (second == kEsc) return AltBeforeSequence(bytes, terminal_sequences);
  // The Linux console sends Esc Tab for Shift+Tab.
  if (second == '\t') return KeyOf(2, PcKey(PhysicalKey::kTab, kShift));
  if (std::optional<Key> alt = AltCharacterKey(second)) return KeyOf(2, std::move(*alt));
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
      return KeyOf(1, ExtendedKey(3));  // Ctrl+@, which the PC reports as code 0 and 3
    case 0x08:
    case 0x7F:
      return KeyOf(1, Key{"\b"});
    default:
      return KeyOf(1, Key{static_cast<char>(byte)});
  }
}

Match FrontMatch(std::string_view bytes, const std::vector<KeySequence>& terminal_sequences) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) return EscapeSequence(bytes, terminal_sequences);
  if (first >= 0x80) return Utf8Key(bytes);
  return SingleByte(first);
}

// An unfinished sequence once the input has gone quiet: Esc alone is the Esc key, Esc and one
// character Alt with it (Esc [ and Esc O included), anything else is dropped.
Match Settle(std::string_view bytes) {
  if (bytes[0] != kEsc) return Drop(bytes.size());
  if (bytes.size() == 1 || bytes[1] == kEsc) return KeyOf(1, Key{kEsc});
  if (bytes.size() == 2) {
    if (std::optional<Key> alt = AltCharacterKey(bytes[1])) return KeyOf(2, std::move(*alt));
  }
  return Drop(bytes.size());
}

// The keys that type the pasted text, as PastedKey holds them.
std::string KeysOfPaste(std::string_view bytes) {
  constexpr char kTab = '\t';
  constexpr char kEnter = '\r';
  std::string characters;
  bool after_carriage_return = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Character character = DecodeUtf8(bytes, at);
    at = character.end;
    if (!character.code_point) continue;
    const char32_t code_point = *character.code_point;
    const bool line_feed_of_crlf = code_point == U'\n' && after_carriage_return;
    after_carriage_return = code_point == U'\r';
    if (code_point == U'\r' || (code_point == U'\n' && !line_feed_of_crlf)) {
      characters += kEnter;
    } else if (code_point == U'\t') {
      characters += kTab;
    } else if (code_point >= 0x20 && code_point < 0x7F) {
      characters += static_cast<char>(code_point);
    } else if (const std::optional<std::uint8_t> code = Cp437Code(code_point)) {
      characters += static_cast<char>(*code);
    }
  }
  return characters;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminal_sequences, Duration escape_delay)
    : escape_delay_(escape_delay) {
  for (KeySequence& sequence : terminal_sequences) {
    if (sequence.bytes.size() >= 2 && sequence.bytes[0] == kEsc) {
      terminal_sequences_.push_back(std::move(sequence));
    }
  }
}

void KeyDecoder::Feed(std::string_view bytes) { buffer_.append(bytes); }

Key KeyDecoder::Next(Duration idle) {
  while (in_paste_ || !buffer_.empty()) {
    if (in_paste_) {
      Key paste = NextOfPaste(idle);
      if (in_paste_ || !paste.empty()) return paste;
      continue;
    }
    Match match = FrontMatch(buffer_, terminal_sequences_);
    if (match.kind == Match::Kind::kNeedMore) {
      if (idle < escape_delay_) return {};
      match = Settle(buffer_);
    }
    buffer_.erase(0, match.length);
    if (match.kind == Match::Kind::kPasteStart) in_paste_ = true;
    if (match.kind == Match::Kind::kKey) return match.key;
  }
  return {};
}

Key KeyDecoder::NextOfPaste(Duration idle) {
  const std::size_t end = buffer_.find(kPasteEnd);
  // Short of its end mark, the buffer's last bytes may be the start of it.
  std::size_t taken = end;
  if (end == std::string::npos) {
    taken = buffer_.size();
    for (std::size_t length = std::min(buffer_.size(), kPasteEnd.size() - 1); length > 0;
         --length) {
      if (kPasteEnd.starts_with(std::string_view(buffer_).substr(buffer_.size() - length))) {
        taken = buffer_.size() - length;
        break;
      }
    }
  }
  pasted_.append(buffer_, 0, std::min(taken, kMaxPastedBytes - pasted_.size()));
  buffer_.erase(0, end == std::string::npos ? taken : end + kPasteEnd.size());
  if (end == std::string::npos && idle < kPasteDelay) return {};
  // Ended, by its mark or by silence; a broken end mark left over is no key.
  if (end == std::string::npos) buffer_.clear();
  in_paste_ = false;
  const std::string characters = KeysOfPaste(pasted_);
  pasted_.clear();
  return characters.empty() ? Key{} : PastedKey(characters);
}

}  // namespace zormel::screen
