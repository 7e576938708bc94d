#include "screen/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zormel::screen {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<Key>;

const Key kEsc = "\x1b";
const Key kF1 = ExtendedKey(ScanCode::kF1);
const Key kUp = ExtendedKey(ScanCode::kUp);
const Key kHome = ExtendedKey(ScanCode::kHome);
const Key kEnd = ExtendedKey(ScanCode::kEnd);

Keys Drain(KeyDecoder& decoder, KeyDecoder::Duration idle) {
  Keys keys;
  for (Key key = decoder.Next(idle); !key.empty(); key = decoder.Next(idle)) keys.push_back(key);
  return keys;
}

struct DecodeCase {
  std::string name;
  std::string bytes;
  Keys keys;
};

const std::vector<DecodeCase>& DecodeCases() {
  static const std::vector<DecodeCase> kCases = {
      {"printable", "aZ~ ", {"a", "Z", "~", " "}},
      {"enter_cr", "\r", {"\r"}},
      {"enter_lf", "\n", {"\r"}},
      {"backspace_del", "\x7f", {"\b"}},
      {"backspace_bs", "\b", {"\b"}},
      {"tab", "\t", {"\t"}},
      {"ctrl_letters", "\x01\x03\x1a", {"\x01", "\x03", "\x1a"}},
      {"ctrl_at_has_no_code", std::string(1, '\0'), {}},
      {"f1_ss3", "\x1bOP", {kF1}},
      {"f1_vt220", "\x1b[11~", {kF1}},
      {"f1_linux_console", "\x1b[[A", {kF1}},
      {"f1_xterm_shifted", "\x1b[1;2P", {kF1}},
      {"f4_ss3", "\x1bOS", {ExtendedKey(ScanCode::kF4)}},
      {"f5_vt220", "\x1b[15~", {ExtendedKey(ScanCode::kF5)}},
      {"f5_linux_console", "\x1b[[E", {ExtendedKey(ScanCode::kF5)}},
      {"f6", "\x1b[17~", {ExtendedKey(ScanCode::kF6)}},
      {"f10", "\x1b[21~", {ExtendedKey(ScanCode::kF10)}},
      {"f10_ctrl", "\x1b[21;5~", {ExtendedKey(ScanCode::kF10)}},
      {"up_csi", "\x1b[A", {kUp}},
      {"up_ss3", "\x1bOA", {kUp}},
      {"up_ctrl", "\x1b[1;5A", {kUp}},
      {"up_rxvt_shifted", "\x1b[a", {kUp}},
      {"down", "\x1b[B", {ExtendedKey(ScanCode::kDown)}},
      {"right", "\x1bOC", {ExtendedKey(ScanCode::kRight)}},
      {"left", "\x1b[D", {ExtendedKey(ScanCode::kLeft)}},
      {"home_forms", "\x1b[1~\x1b[7~\x1b[H\x1bOH", {kHome, kHome, kHome, kHome}},
      {"end_forms", "\x1b[4~\x1b[8~\x1b[F\x1bOF", {kEnd, kEnd, kEnd, kEnd}},
      {"insert", "\x1b[2~", {ExtendedKey(ScanCode::kInsert)}},
      {"delete", "\x1b[3~", {ExtendedKey(ScanCode::kDelete)}},
      {"delete_shifted_rxvt", "\x1b[3$", {ExtendedKey(ScanCode::kDelete)}},
      {"page_up", "\x1b[5~", {ExtendedKey(ScanCode::kPageUp)}},
      {"page_down", "\x1b[6~", {ExtendedKey(ScanCode::kPageDown)}},
      {"alt_letters",
       "\x1b"
       "a\x1bQ\x1bm\x1bz",
       {ExtendedKey(30), ExtendedKey(16), ExtendedKey(50), ExtendedKey(44)}},
      {"keypad_application", "\x1bOM\x1bOp\x1bOy", {"\r", "0", "9"}},
      {"utf8_in_code_page", "é═", {"\x82", "\xCD"}},
      {"utf8_not_in_code_page", "€☺x", {"x"}},
      {"utf8_overlong", "\xC1\xA9\xE0\x83\xA9y", {"y"}},
      {"utf8_broken", "\xC3z\xFF", {"z"}},
      {"esc_before_sequence", "\x1b\x1b[A", {kEsc, kUp}},
      {"f12_unknown", "\x1b[24~q", {"q"}},
      {"mouse_report", "\x1b[<0;10;5Mq", {"q"}},
      {"device_reply", "\x1b[?1;2cq", {"q"}},
      {"focus_event", "\x1b[Iq", {"q"}},
      {"back_tab", "\x1b[Zq", {"q"}},
      {"alt_digit",
       "\x1b"
       "1q",
       {"q"}},
      {"alt_non_ascii", "\x1b\xC3\xA9q", {"q"}},
      {"control_byte_ends_sequence", "\x1b[1\x01", {"\x01"}},
      {"intermediate_byte", "\x1b[1 ~q", {"q"}},
      {"runaway_parameters", "\x1b[" + std::string(40, '1') + "~q", {"q"}},
      {"mixed", "ab\x1b[Ac\x1bOQ", {"a", "b", kUp, "c", ExtendedKey(ScanCode::kF2)}},
  };
  return kCases;
}

TEST(KeyDecoderTest, DecodesWholeInput) {
  for (const DecodeCase& decode_case : DecodeCases()) {
    SCOPED_TRACE(decode_case.name);
    KeyDecoder decoder;
    decoder.Feed(decode_case.bytes);
    EXPECT_EQ(Drain(decoder, milliseconds(0)), decode_case.keys);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(KeyDecoderTest, DecodesInputSplitAcrossReads) {
  for (const DecodeCase& decode_case : DecodeCases()) {
    for (std::size_t split = 1; split < decode_case.bytes.size(); ++split) {
      SCOPED_TRACE(decode_case.name + " split at " + std::to_string(split));
      KeyDecoder decoder;
      decoder.Feed(decode_case.bytes.substr(0, split));
      Keys keys = Drain(decoder, milliseconds(0));
      decoder.Feed(decode_case.bytes.substr(split));
      const Keys rest = Drain(decoder, milliseconds(0));
      keys.insert(keys.end(), rest.begin(), rest.end());
      EXPECT_EQ(keys, decode_case.keys);
    }
  }
}

struct SettleCase {
  std::string name;
  std::string bytes;
  Keys keys;
};

TEST(KeyDecoderTest, UnfinishedInputSettlesOnceIdleForTheEscapeDelay) {
  const std::vector<SettleCase> cases = {
      {"lone_esc", "\x1b", {kEsc}},
      {"esc_after_key", "x\x1b", {"x", kEsc}},
      {"alt_shift_o", "\x1bO", {ExtendedKey(24)}},
      {"unfinished_csi", "\x1b[", {}},
      {"unfinished_parameters", "\x1b[1;5", {}},
      {"unfinished_linux_console", "\x1b[[", {}},
      {"unfinished_utf8", "\xE2\x95", {}},
  };
  for (const SettleCase& settle_case : cases) {
    SCOPED_TRACE(settle_case.name);
    KeyDecoder decoder;
    decoder.Feed(settle_case.bytes);
    Keys keys = Drain(decoder, KeyDecoder::kEscapeDelay - milliseconds(1));
    EXPECT_TRUE(decoder.Pending());
    const Keys settled = Drain(decoder, KeyDecoder::kEscapeDelay);
    keys.insert(keys.end(), settled.begin(), settled.end());
    EXPECT_EQ(keys, settle_case.keys);
    EXPECT_FALSE(decoder.Pending());
    // What comes next is decoded afresh: nothing of the settled bytes sticks to it.
    decoder.Feed("[A");
    EXPECT_EQ(Drain(decoder, milliseconds(0)), (Keys{"[", "A"}));
  }
}

TEST(KeyDecoderTest, TerminalSequencesAddToTheKnownOnes) {
  KeyDecoder decoder({{"\x1b#5", kHome}, {"\x1b[25~", kF1}, {"\x7f", kEnd}});
  decoder.Feed("\x1b#");
  EXPECT_EQ(decoder.Next(milliseconds(0)), "");
  decoder.Feed("5\x1b[25~\x7f\x1b[A");
  // One that does not start with Esc is ignored: Backspace stays Backspace.
  EXPECT_EQ(Drain(decoder, milliseconds(0)), (Keys{kHome, kF1, "\b", kUp}));
}

}  // namespace
}  // namespace zormel::screen
