// The key decoder fed the input in chunks, with idle times between them: every key is one
// character, code 0 and a scan code of a PC key, or a paste of typeable characters; feeding never
// throws; a long idle settles everything pending. Where no idle reaches the Esc delay, the keys
// do not depend on the chunks.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "screen/key_decoder.hpp"
#include "support/check.hpp"
#include "support/scan_code.hpp"

namespace {

using zormel::fuzz::Check;
using zormel::screen::ExtendedKey;
using zormel::screen::IsPaste;
using zormel::screen::Key;
using zormel::screen::KeyDecoder;
using zormel::screen::KeySequence;
using zormel::screen::PastedCharacters;
using zormel::testing::ScanCode;

// Key strings as terminfo gives them for xterm, with a few of rxvt's and the Linux console's.
std::vector<KeySequence> TerminalSequences() {
  return {
      {"\x1bOP", ExtendedKey(ScanCode::kF1)},
      {"\x1bOQ", ExtendedKey(ScanCode::kF2)},
      {"\x1b[15~", ExtendedKey(ScanCode::kF5)},
      {"\x1b[21~", ExtendedKey(ScanCode::kF10)},
      {"\x1bOH", ExtendedKey(ScanCode::kHome)},
      {"\x1bOF", ExtendedKey(ScanCode::kEnd)},
      {"\x1b[2~", ExtendedKey(ScanCode::kInsert)},
      {"\x1b[3~", ExtendedKey(ScanCode::kDelete)},
      {"\x1bOA", ExtendedKey(ScanCode::kUp)},
      {"\x1b[B", ExtendedKey(ScanCode::kDown)},
      {"\x1b[7~", ExtendedKey(ScanCode::kHome)},
      {"\x1b[[A", ExtendedKey(ScanCode::kF1)},
      {"\x1b[1;5D", ExtendedKey(115)},
      {"\x1b\t", ExtendedKey(15)},
      {"\x1b[23~", ExtendedKey(133)},
      {"\x1bOd", ExtendedKey(115)},
  };
}

// The scan codes of the PC keys a terminal can send, from the PC keyboard's tables: Ctrl+@,
// Alt with the main keys, Shift+Tab, the function keys alone and with Shift, Ctrl and Alt, the
// cursor and editing keys alone and with Ctrl and Alt.
bool IsKnownScanCode(unsigned char code) {
  static constexpr std::array<std::pair<unsigned char, unsigned char>, 16> kRanges = {{
      {3, 3},
      {14, 28},
      {30, 41},
      {43, 53},
      {59, 68},
      {71, 73},
      {75, 75},
      {77, 77},
      {79, 113},
      {115, 141},
      {145, 147},
      {151, 153},
      {155, 155},
      {157, 157},
      {159, 163},
      {165, 165},
  }};
  return std::any_of(kRanges.begin(), kRanges.end(), [code](const auto& range) {
    return code >= range.first && code <= range.second;
  });
}

void CheckKey(const Key& key) {
  if (IsPaste(key)) {
    for (const char typed : PastedCharacters(key)) {
      const auto code = static_cast<unsigned char>(typed);
      Check(code == '\t' || code == '\r' || (code >= 0x20 && code != 0x7f),
            "a paste holds characters that can be typed, Tab and Enter");
    }
    return;
  }
  if (key.size() == 2) {
    Check(key[0] == '\0' && IsKnownScanCode(static_cast<unsigned char>(key[1])),
          "a two-character key is code 0 and the scan code of a PC key");
    return;
  }
  Check(key.size() == 1, "a key is one character or two");
  // NUL and DEL never reach the program as themselves: Ctrl+@ is extended, Backspace 8.
  Check(key[0] != '\0' && key[0] != '\x7f', "a one-character key is a PC character code");
}

// Takes every key the decoder has whole after `idle`.
void Drain(KeyDecoder& decoder, KeyDecoder::Duration idle, std::size_t fed,
           std::vector<Key>& keys) {
  for (Key key = decoder.Next(idle); !key.empty(); key = decoder.Next(idle)) {
    CheckKey(key);
    keys.push_back(std::move(key));
    // Every key takes at least one byte.
    Check(keys.size() <= fed, "no more keys than bytes");
  }
}

constexpr KeyDecoder::Duration kLongIdle = KeyDecoder::kPasteDelay;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool with_terminal_sequences = provider.ConsumeBool();
  const auto make_decoder = [&] {
    return with_terminal_sequences ? KeyDecoder(TerminalSequences()) : KeyDecoder();
  };

  KeyDecoder decoder = make_decoder();
  std::vector<Key> keys;
  std::string all_bytes;
  bool idles_stay_short = true;
  while (provider.remaining_bytes() > 0) {
    const std::string chunk =
        provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(1, 12));
    const auto idle = std::chrono::milliseconds(provider.ConsumeIntegralInRange(0, 120));
    idles_stay_short = idles_stay_short && idle < KeyDecoder::kEscapeDelay;
    all_bytes += chunk;
    decoder.Feed(chunk);
    Drain(decoder, idle, all_bytes.size(), keys);
  }
  Drain(decoder, kLongIdle, all_bytes.size(), keys);
  Check(!decoder.Pending(), "a long idle leaves nothing pending");

  if (idles_stay_short) {
    KeyDecoder at_once = make_decoder();
    at_once.Feed(all_bytes);
    std::vector<Key> keys_at_once;
    Drain(at_once, std::chrono::milliseconds(0), all_bytes.size(), keys_at_once);
    Drain(at_once, kLongIdle, all_bytes.size(), keys_at_once);
    Check(keys_at_once == keys, "the keys do not depend on how the bytes came in chunks");
  }
  return 0;
}
