/*
 * Feeds byte strings to a KeyDecoder and compares the keys that come out with the ones expected.
 * Tables of cases, grouped by kind of terminal, run through two parameterised tests: one hands
 * over the input in one piece, the other cuts it in two at each possible place. Separate tests
 * cover what depends on idle time, the size limit of a paste and the terminal's own key strings.
 * Idle time is an argument of Next, so the tests pass in the time they need and never sleep. Each
 * test builds its own decoders, since a decoder carries unfinished bytes and an open paste from
 * one call to the next.
 */
#include "screen/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.hpp"

namespace zormel::screen {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<Key>;

const Key kEsc = "\x1b";

// An extended key by its PC code, as the BIOS tables give it.
Key Pc(unsigned char code) { return ExtendedKey(code); }

// Asks for keys until Next returns the empty key, with the same idle time for each call. This
// relies on Next skipping swallowed input within one call: if it returned "" for the unknown
// sequence in "\x1b[Iq", the loop would stop there and miss the q.
Keys Drain(KeyDecoder& decoder, KeyDecoder::Duration idle) {
  Keys keys;
  for (Key key = decoder.Next(idle); !key.empty(); key = decoder.Next(idle)) keys.push_back(key);
  return keys;
}

struct DecodeCase {
  std::string name;
  // Two traps when adding a case: a literal holding a zero byte is cut off there, hence
  // std::string(1, '\0') for Ctrl+@, and a hex escape takes in all hex digits after it, so "\x1ba"
  // has to be written as "\x1b" "a".
  std::string bytes;
  // The expected keys in order; an empty list means that the bytes give no key.
  Keys keys;
};

// What every terminal sends alike: the bytes of the main keyboard, and Esc before a character
// for Alt with it.
const std::vector<DecodeCase> kEveryTerminal = {
    {"Printable", "aZ~ ", {"a", "Z", "~", " "}},
    {"EnterIsCr", "\r", {"\r"}},
    {"CtrlJIsLineFeed", "\n", {"\n"}},
    {"BackspaceAsDel", "\x7f", {"\b"}},
    {"BackspaceAsCtrlH", "\b", {"\b"}},
    {"Tab", "\t", {"\t"}},
    {"CtrlLetters", "\x01\x03\x1a", {"\x01", "\x03", "\x1a"}},
    {"CtrlAt", std::string(1, '\0'), {Pc(3)}},
    {"AltLetters",
     "\x1b"
     "a\x1bQ\x1bm\x1bz",
     {Pc(30), Pc(16), Pc(50), Pc(44)}},
    {"AltDigits",
     "\x1b"
     "1\x1b"
     "5\x1b"
     "9\x1b"
     "0",
     {Pc(120), Pc(124), Pc(128), Pc(129)}},
    {"AltMinusAndEquals", "\x1b-\x1b=", {Pc(130), Pc(131)}},
    {"AltPunctuation",
     "\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/",
     {Pc(27), Pc(39), Pc(40), Pc(41), Pc(43), Pc(51), Pc(52), Pc(53)}},
    {"AltBackspaceAndEnter", "\x1b\x7f\x1b\b\x1b\r", {Pc(14), Pc(14), Pc(28)}},
    {"AltWithOtherPunctuationIsNoKey", "\x1b!\x1b\x01q", {"q"}},
    {"AltNonAscii", "\x1b\xC3\xA9q", {"q"}},
    {"EscBeforeAltLetter", "\x1b\x1bx", {kEsc, Pc(45)}},
    {"Utf8InCodePage", "é═", {"\x82", "\xCD"}},
    {"Utf8NotInCodePage", "€☺x", {"x"}},
    {"Utf8Overlong", "\xC1\xA9\xE0\x83\xA9y", {"y"}},
    {"Utf8Broken", "\xC3z\xFF", {"z"}},
};

// xterm, and what sends its forms: tmux, screen, VTE and konsole.
const std::vector<DecodeCase> kXterm = {
    {"F1ToF4", "\x1bOP\x1bOS", {Pc(59), Pc(62)}},
    {"F5ToF12", "\x1b[15~\x1b[21~\x1b[23~\x1b[24~", {Pc(63), Pc(68), Pc(133), Pc(134)}},
    {"ShiftF1ToF4", "\x1b[1;2P\x1b[1;2S", {Pc(84), Pc(87)}},
    {"ShiftF5ToF12",
     "\x1b[15;2~\x1b[21;2~\x1b[23;2~\x1b[24;2~",
     {Pc(88), Pc(93), Pc(135), Pc(136)}},
    {"CtrlFunctionKeys",
     "\x1b[1;5P\x1b[21;5~\x1b[23;5~\x1b[24;5~",
     {Pc(94), Pc(103), Pc(137), Pc(138)}},
    {"AltFunctionKeys",
     "\x1b[1;3P\x1b[21;3~\x1b[23;3~\x1b[24;3~",
     {Pc(104), Pc(113), Pc(139), Pc(140)}},
    {"AltWinsOverCtrlAndCtrlOverShift", "\x1b[15;7~\x1b[1;6Q", {Pc(108), Pc(95)}},
    {"MetaCountsAsAlt", "\x1b[1;9P\x1b[1;9D", {Pc(104), Pc(155)}},
    {"CursorKeys", "\x1b[A\x1b[B\x1b[C\x1b[D", {Pc(72), Pc(80), Pc(77), Pc(75)}},
    {"CursorKeysInApplicationMode", "\x1bOA\x1bOB\x1bOC\x1bOD", {Pc(72), Pc(80), Pc(77), Pc(75)}},
    {"CtrlCursorKeys",
     "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D",
     {Pc(141), Pc(145), Pc(116), Pc(115)}},
    {"ShiftCursorKeysAreTheKeysAlone", "\x1b[1;2A\x1b[1;2D", {Pc(72), Pc(75)}},
    {"AltCursorKeys", "\x1b[1;3A\x1b[1;3B\x1b[1;3C\x1b[1;3D", {Pc(152), Pc(160), Pc(157), Pc(155)}},
    {"HomeAndEnd",
     "\x1b[H\x1bOH\x1b[F\x1bOF\x1b[1~\x1b[4~",
     {Pc(71), Pc(71), Pc(79), Pc(79), Pc(71), Pc(79)}},
    {"CtrlHomeEndPages",
     "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
     {Pc(119), Pc(117), Pc(132), Pc(118)}},
    {"AltHomeEndPages",
     "\x1b[1;3H\x1b[1;3F\x1b[5;3~\x1b[6;3~",
     {Pc(151), Pc(159), Pc(153), Pc(161)}},
    {"InsertAndDelete",
     "\x1b[2~\x1b[3~\x1b[2;5~\x1b[3;5~\x1b[3;2~",
     {Pc(82), Pc(83), Pc(146), Pc(147), Pc(83)}},
    {"ShiftTab", "\x1b[Z", {Pc(15)}},
    {"KeypadInApplicationMode", "\x1bOM\x1bOp\x1bOy\x1bOj", {"\r", "0", "9", "*"}},
    {"Mixed", "ab\x1b[Ac\x1bOQ", {"a", "b", Pc(72), "c", Pc(60)}},
};

// rxvt and rxvt-unicode.
const std::vector<DecodeCase> kRxvt = {
    {"FunctionKeys", "\x1b[11~\x1b[15~\x1b[23~\x1b[24~", {Pc(59), Pc(63), Pc(133), Pc(134)}},
    {"ShiftF3ToF10", "\x1b[25~\x1b[28~\x1b[34~", {Pc(86), Pc(88), Pc(93)}},
    {"ShiftF11AndF12", "\x1b[23$\x1b[24$", {Pc(135), Pc(136)}},
    {"CtrlFunctionKeys", "\x1b[11^\x1b[21^\x1b[23^\x1b[24^", {Pc(94), Pc(103), Pc(137), Pc(138)}},
    {"CtrlShiftFunctionKeysAreCtrl", "\x1b[25^\x1b[24@", {Pc(96), Pc(138)}},
    {"AltAsEscBeforeTheKey", "\x1b\x1b[11~\x1b\x1b[24~\x1b\x1b[A", {Pc(104), Pc(140), Pc(152)}},
    {"ShiftCursorKeys", "\x1b[a\x1b[b\x1b[c\x1b[d", {Pc(72), Pc(80), Pc(77), Pc(75)}},
    {"CtrlCursorKeys", "\x1bOa\x1bOb\x1bOc\x1bOd", {Pc(141), Pc(145), Pc(116), Pc(115)}},
    {"HomeAndEnd", "\x1b[7~\x1b[8~", {Pc(71), Pc(79)}},
    {"CtrlEditingKeys",
     "\x1b[7^\x1b[8^\x1b[5^\x1b[6^\x1b[2^\x1b[3^",
     {Pc(119), Pc(117), Pc(132), Pc(118), Pc(146), Pc(147)}},
    {"ShiftEditingKeysAreTheKeysAlone", "\x1b[3$\x1b[7$\x1b[6$", {Pc(83), Pc(71), Pc(81)}},
    {"ShiftTab", "\x1b[Z", {Pc(15)}},
};

// The Linux console.
const std::vector<DecodeCase> kLinuxConsole = {
    {"F1ToF5", "\x1b[[A\x1b[[B\x1b[[E", {Pc(59), Pc(60), Pc(63)}},
    {"F6ToF12", "\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {Pc(64), Pc(68), Pc(133), Pc(134)}},
    {"ShiftF3ToF10",
     "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
     {Pc(86), Pc(87), Pc(88), Pc(89), Pc(90), Pc(91), Pc(92), Pc(93)}},
    {"EditingKeys",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
     {Pc(71), Pc(82), Pc(83), Pc(79), Pc(73), Pc(81)}},
    {"ShiftTabAsEscTab", "\x1b\t", {Pc(15)}},
    {"KeypadFiveIsNoKey", "\x1b[Gq", {"q"}},
    {"UnknownFunctionKey", "\x1b[[Fq", {"q"}},
};

// The VT220 and the older forms that put a modifier after SS3.
const std::vector<DecodeCase> kVt220 = {
    {"Pf1ToPf4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Pc(59), Pc(60), Pc(61), Pc(62)}},
    {"FindAndSelect", "\x1b[1~\x1b[4~", {Pc(71), Pc(79)}},
    {"F13IsShiftF3", "\x1b[25~", {Pc(86)}},
    {"Ss3WithModifier", "\x1bO2P\x1bO5P\x1bO5A\x1bO1;3S", {Pc(84), Pc(94), Pc(141), Pc(107)}},
    {"KeypadEquals", "\x1bOX", {"="}},
};

// What no PC key stands for is swallowed whole, whatever the terminal.
const std::vector<DecodeCase> kNoKey = {
    {"MouseReport", "\x1b[<0;10;5Mq", {"q"}},
    {"DeviceReply", "\x1b[?1;2cq", {"q"}},
    {"FocusEvent", "\x1b[Iq", {"q"}},
    {"KeypadFive", "\x1b[Eq\x1b[1;5Eq", {"q", "q"}},
    {"OtherKeysReport", "\x1b[27;5;9~q", {"q"}},
    {"AltBeforeUnknownSequence", "\x1b\x1b[Iq", {"q"}},
    {"AltBeforeKeypadKey", "\x1b\x1bOp", {kEsc, "0"}},
    {"ControlByteEndsSequence", "\x1b[1\x01", {"\x01"}},
    {"IntermediateByte", "\x1b[1 ~q", {"q"}},
    {"RunawayParameters", "\x1b[" + std::string(40, '1') + "~q", {"q"}},
    {"ManyParameters", "\x1b[1;5;7;9;11Aq", {Pc(141), "q"}},
};

// Both marks must stay above the paste table: objects at namespace scope are initialised in the
// order they are defined, and the table's initialiser already calls Pasted(), which reads them.
const std::string kPasteStart = "\x1b[200~";
const std::string kPasteEnd = "\x1b[201~";

// The text goes in as it is, so an end mark inside it would end the paste early.
std::string Pasted(const std::string& text) { return kPasteStart + text + kPasteEnd; }

// Bracketed paste: one key of what a typist could have typed.
const std::vector<DecodeCase> kPaste = {
    {"IsOneKey", Pasted("data.mdf"), {PastedKey("data.mdf")}},
    {"BetweenKeys", "a" + Pasted("xy") + "b", {"a", PastedKey("xy"), "b"}},
    {"LineEndsBecomeEnter", Pasted("a\r\nb\nc\rd\n"), {PastedKey("a\rb\rc\rd\r")}},
    {"ControlsLeftOutTabKept", Pasted("a\x1b[Ab\x03\x7f\x1a\bc\td"), {PastedKey("a[Abc\td")}},
    {"Utf8AsCodePage437", Pasted("caf\xC3\xA9\xE2\x82\xAC!\xFF"), {PastedKey("caf\x82!")}},
    {"NothingTypeableIsNoKey", Pasted("\x1b\x01") + "x", {"x"}},
    {"Empty", Pasted("") + "x", {"x"}},
    {"EndMarkLookalike", Pasted("a\x1b[201b\x1b[20"), {PastedKey("a[201b[20")}},
    {"EndWithoutStart", kPasteEnd + "x", {"x"}},
    {"EscBeforeStart", "\x1b" + Pasted("y"), {kEsc, PastedKey("y")}},
    {"TwoPastes", Pasted("a") + Pasted("b"), {PastedKey("a"), PastedKey("b")}},
};

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

// With an idle time of 0, below the default delay, nothing settles by waiting, so a case in the
// tables has to be complete in itself. Input that ends in a lone Esc belongs in the settle test
// below.
TEST_P(KeyDecoderTest, DecodesWholeInput) {
  KeyDecoder decoder;
  decoder.Feed(GetParam().bytes);
  EXPECT_EQ(Drain(decoder, milliseconds(0)), GetParam().keys);
  // An empty key alone does not tell whether the decoder is done or still holds bytes or an open
  // paste; this does.
  EXPECT_FALSE(decoder.Pending());
}

// Where a read ends must not change the keys. "\x1b[A" cut after its first byte gives nothing at
// first, then Up once "[A" comes; a paste cut between CR and LF must still give one Enter. Cases
// of a single byte have no place to cut and pass through without a check.
TEST_P(KeyDecoderTest, DecodesInputSplitAcrossReads) {
  const DecodeCase& decode_case = GetParam();
  for (std::size_t split = 1; split < decode_case.bytes.size(); ++split) {
    SCOPED_TRACE("split at " + std::to_string(split));
    KeyDecoder decoder;
    decoder.Feed(decode_case.bytes.substr(0, split));
    // Draining between the two feeds makes the decoder judge the first part by itself; without it
    // the parts would simply join up in the buffer.
    Keys keys = Drain(decoder, milliseconds(0));
    decoder.Feed(decode_case.bytes.substr(split));
    const Keys rest = Drain(decoder, milliseconds(0));
    keys.insert(keys.end(), rest.begin(), rest.end());
    // Only the joined list is compared, since which half yields a key depends on the cut.
    EXPECT_EQ(keys, decode_case.keys);
  }
}

// The overlong UTF-8 case shows why such forms are dropped: C1 A9 would otherwise read as 0x69, an
// "i", and E0 83 A9 as 0xE9, an "é"; only the y after them may remain.
INSTANTIATE_TEST_SUITE_P(EveryTerminal, KeyDecoderTest, ::testing::ValuesIn(kEveryTerminal),
                         testing::CaseName());
// xterm's modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. In "\x1b[15;7~"
// 7 is Alt with Ctrl, and Alt wins: Alt+F5, 108. In "\x1b[1;6Q" 6 is Shift with Ctrl, and Ctrl
// wins: Ctrl+F2, 95.
INSTANTIATE_TEST_SUITE_P(Xterm, KeyDecoderTest, ::testing::ValuesIn(kXterm), testing::CaseName());
// The same number means different keys by its ending: 25~ is Shift+F3, 86, while 25^ is
// Ctrl+Shift+F3 and comes as Ctrl+F3, 96.
INSTANTIATE_TEST_SUITE_P(Rxvt, KeyDecoderTest, ::testing::ValuesIn(kRxvt), testing::CaseName());
// The second bracket of "\x1b[[A" must not end the sequence, or the A would come out as a stray
// key.
INSTANTIATE_TEST_SUITE_P(LinuxConsole, KeyDecoderTest, ::testing::ValuesIn(kLinuxConsole),
                         testing::CaseName());
// After SS3 a lone number is the modifier itself, so "\x1bO5P" is Ctrl+F1, 94; of two numbers the
// second is, so "\x1bO1;3S" is Alt+F4, 107.
INSTANTIATE_TEST_SUITE_P(Vt220, KeyDecoderTest, ::testing::ValuesIn(kVt220), testing::CaseName());
// The q after a sequence shows that swallowing stops in time. Not all is lost, though: a control
// byte that breaks off a sequence is still a key, and parameters past the modifier are ignored, so
// "\x1b[1;5;7;9;11A" stays Ctrl+Up, 141.
INSTANTIATE_TEST_SUITE_P(NoKey, KeyDecoderTest, ::testing::ValuesIn(kNoKey), testing::CaseName());
INSTANTIATE_TEST_SUITE_P(Paste, KeyDecoderTest, ::testing::ValuesIn(kPaste), testing::CaseName());

TEST(KeyDecoderSettleTest, UnfinishedInputSettlesOnceIdleForTheEscapeDelay) {
  const std::vector<DecodeCase> cases = {
      {"LoneEsc", "\x1b", {kEsc}},
      {"EscAfterKey", "x\x1b", {"x", kEsc}},
      {"TwoEscs", "\x1b\x1b", {kEsc, kEsc}},
      {"AltShiftO", "\x1bO", {Pc(24)}},
      {"AltLeftBracket", "\x1b[", {Pc(26)}},
      {"EscThenAltLeftBracket", "\x1b\x1b[", {kEsc, Pc(26)}},
      {"UnfinishedParameters", "\x1b[1;5", {}},
      {"UnfinishedLinuxConsole", "\x1b[[", {}},
      {"UnfinishedUtf8", "\xE2\x95", {}},
  };
  for (const DecodeCase& settle_case : cases) {
    SCOPED_TRACE(settle_case.name);
    KeyDecoder decoder;
    decoder.Feed(settle_case.bytes);
    // One millisecond short of the delay only whole keys may come out, such as the x before an
    // Esc.
    Keys keys = Drain(decoder, KeyDecoder::kEscapeDelay - milliseconds(1));
    EXPECT_TRUE(decoder.Pending());
    const Keys settled = Drain(decoder, KeyDecoder::kEscapeDelay);
    keys.insert(keys.end(), settled.begin(), settled.end());
    EXPECT_EQ(keys, settle_case.keys);
    EXPECT_FALSE(decoder.Pending());
    // What comes next is decoded afresh: nothing of the settled bytes sticks to it.
    decoder.Feed("[A");
    // An Esc left in the buffer would turn these two bytes into Up, Pc(72).
    EXPECT_EQ(Drain(decoder, milliseconds(0)), (Keys{"[", "A"}));
  }
}

TEST(KeyDecoderSettleTest, TheEscapeDelayIsTheDecodersOwn) {
  const milliseconds delay(300);
  KeyDecoder decoder({}, delay);
  EXPECT_EQ(decoder.SettleDelay(), delay);
  decoder.Feed("\x1b");
  EXPECT_EQ(decoder.Next(delay - milliseconds(1)), "");
  EXPECT_EQ(decoder.Next(delay), kEsc);
  // Ready at once: nothing to wait for.
  KeyDecoder at_once({}, milliseconds(0));
  at_once.Feed("\x1b");
  // The delay itself already counts as long enough, so with a delay of 0 an idle time of 0 settles
  // the Esc.
  EXPECT_EQ(at_once.Next(milliseconds(0)), kEsc);
}

TEST(KeyDecoderSettleTest, PasteWithoutItsEndMarkEndsAfterThePasteDelay) {
  KeyDecoder decoder;
  decoder.Feed(kPasteStart + "ab\x1b[20");
  // Far longer than an Esc waits: a paste over a slow line comes in pieces.
  EXPECT_EQ(decoder.Next(KeyDecoder::kEscapeDelay), "");
  // The longer delay applies from the start mark on, as the decoder is now inside a paste.
  EXPECT_EQ(decoder.SettleDelay(), KeyDecoder::kPasteDelay);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("c");
  // The held "\x1b[20" might have begun the end mark; the c rules that out, so it becomes text,
  // less its Esc.
  EXPECT_EQ(decoder.Next(KeyDecoder::kPasteDelay), PastedKey("ab[20c"));
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("a");
  // A paste still open would take this a as its text.
  EXPECT_EQ(Drain(decoder, milliseconds(0)), Keys{"a"});
}

// 100 pieces of 1000 bytes make 100,000, and the limit of 4096 falls 96 bytes into the fifth. The
// end mark must still be found after that, or the q would vanish into the paste.
TEST(KeyDecoderPasteTest, KeepsAtMostItsLimitOfAHugePaste) {
  KeyDecoder decoder;
  decoder.Feed(kPasteStart);
  for (int piece = 0; piece < 100; ++piece) {
    decoder.Feed(std::string(1000, 'x'));
    EXPECT_EQ(decoder.Next(milliseconds(0)), "");
  }
  decoder.Feed(kPasteEnd + "q");
  EXPECT_EQ(Drain(decoder, milliseconds(0)),
            (Keys{PastedKey(std::string(KeyDecoder::kMaxPastedBytes, 'x')), "q"}));
}

TEST(KeyDecoderTerminalTest, TerminalSequencesAddToTheKnownOnesAndTakeAlt) {
  const Key home = Pc(71);
  // The first string is new, the second overrides a known one (25~ is otherwise Shift+F3), and the
  // third lacks the Esc.
  KeyDecoder decoder({{"\x1b#5", home}, {"\x1b[25~", Pc(59)}, {"\x7f", Pc(79)}});
  decoder.Feed("\x1b#");
  // Esc and # could still become the terminal's own "\x1b#5", so they must wait.
  EXPECT_EQ(decoder.Next(milliseconds(0)), "");
  decoder.Feed("5\x1b[25~\x7f\x1b[A\x1b\x1b#5");
  // One that does not start with Esc is ignored: Backspace stays Backspace.
  EXPECT_EQ(Drain(decoder, milliseconds(0)), (Keys{home, Pc(59), "\b", Pc(72), Pc(151)}));
}

}  // namespace
}  // namespace zormel::screen
