/*
 * Drives ReadKeyField with scripted keys and checks what it hands back and what it leaves on the
 * screen. Keys are queued in a ScriptedTerminal before the call, the field runs to its end inside
 * the call, and the test then compares the text, the result code, the echoed cells and the keys
 * still unread. One fixture holds the terminal, the console and the two output variables. Three
 * tables of cases cover how a field ends, how raw terminal bytes reach it and what each key
 * echoes; single tests cover colours, a bad position and Ctrl+Break.
 */
#include "screen/read_key_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/failure.hpp"
#include "screen/scripted_terminal.hpp"
#include "support/case_name.hpp"
#include "support/next_text_attribute.hpp"
#include "support/scan_code.hpp"

namespace zormel::screen {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using testing::AttributeOfNextText;
using testing::ScanCode;

// A Key is a string: these four hold one character, while function and arrow keys are built with
// ExtendedKey from a scan code.
const Key kEnter = "\r";
const Key kEsc = "\x1B";
const Key kTab = "\t";
const Key kBackspace = "\b";

constexpr int kRow = 10;
constexpr int kColumn = 30;

// Gives each test a console with known cells around the field, so that a cell the echo leaves
// alone can be told from one it overwrites.
class ReadKeyFieldTest : public ::testing::Test {
 protected:
  // Dots on the field's row and above it, in yellow on red, as the prompt box would have them.
  ReadKeyFieldTest() {
    // Each row gets its own MoveCursor, so the dots do not depend on where the cursor stands after
    // a row of full width.
    for (int row = 1; row <= kRow; ++row) {
      console_.MoveCursor(row, 1);
      console_.WriteText(std::string(kColumns, '.'));
    }
    // Foreground 14 on background 4 packs into the attribute 4 * 16 + 14 = 78, the 0x4E that the
    // colour test expects.
    console_.SetColours(14, 4);
  }

  void Type(const std::vector<Key>& keys) {
    for (const Key& key : keys) terminal_.Type(key);
  }

  // Must stay declared before console_, which is built from a reference to it; members are
  // constructed in the order of declaration.
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  // Starts non-empty so that a case expecting "" proves the field cleared it, rather than finding
  // it empty by chance.
  std::string text_ = "left over";
  // No case expects -1, so a result code that was never set shows up as a mismatch.
  int result_code_ = -1;
};

// One way for a field to end. The code is 1 when text was entered; an empty field gives the code
// of the key that ended it, such as 13 for Enter or 59 for F1; a field without room gives 0.
struct EndingCase {
  const char* name;
  std::vector<Key> keys;
  int max_length;
  std::string text;
  int result_code;
  // Keys the field must not have read. FullFieldEndsAtOnce types twelve letters and Enter into
  // twelve places, so the Enter remains and the count is 1.
  std::size_t keys_left;
};

class ReadKeyFieldEndingTest : public ReadKeyFieldTest,
                               public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ReadKeyFieldEndingTest, EndsWithItsTextAndResultCode) {
  const EndingCase& c = GetParam();
  Type(c.keys);
  ReadKeyField(console_, kRow, kColumn, c.max_length, text_, result_code_);
  EXPECT_EQ(text_, c.text);
  EXPECT_EQ(result_code_, c.result_code);
  EXPECT_EQ(terminal_.keys_left(), c.keys_left);
}

// Emptiness is judged at the moment a key arrives, not by whether anything was ever typed. In
// BackspaceToEmptyThenBackspace two backspaces remove "b" and "a", and the third finds an empty
// field and ends it with 8. Esc, Tab, F1 and Up after an "a" are skipped without ending the field
// or entering its text.
INSTANTIATE_TEST_SUITE_P(
    Endings, ReadKeyFieldEndingTest,
    ::testing::Values(
        EndingCase{"EnterOnEmpty", {kEnter}, 12, "", 13, 0},
        EndingCase{"EscOnEmpty", {kEsc}, 12, "", 27, 0},
        EndingCase{"TabOnEmpty", {kTab}, 12, "", 9, 0},
        EndingCase{"BackspaceOnEmpty", {kBackspace}, 12, "", 8, 0},
        EndingCase{"F1OnEmpty", {ExtendedKey(ScanCode::kF1)}, 12, "", 59, 0},
        EndingCase{"UpOnEmpty", {ExtendedKey(ScanCode::kUp)}, 12, "", 72, 0},
        EndingCase{"AltLetterOnEmpty", {ExtendedKey(0x1F)}, 12, "", 0x1F, 0},
        EndingCase{"TypedTextKeepsItsCase",
                   {"M", "e", "N", "u", ".", "m", "d", "F", kEnter},
                   12,
                   "MeNu.mdF",
                   1,
                   0},
        EndingCase{"BlanksAreKept", {" ", "a", " ", kEnter}, 12, " a ", 1, 0},
        EndingCase{
            "KeysThatEndOnlyAnEmptyFieldAreIgnored",
            {"a", kEsc, kTab, ExtendedKey(ScanCode::kF1), ExtendedKey(ScanCode::kUp), "b", kEnter},
            12,
            "ab",
            1,
            0},
        EndingCase{"BackspaceToEmptyThenEsc", {"a", kBackspace, kEsc}, 12, "", 27, 0},
        EndingCase{"BackspaceToEmptyThenBackspace",
                   {"a", "b", kBackspace, kBackspace, kBackspace},
                   12,
                   "",
                   8,
                   0},
        EndingCase{"BackspaceEdits", {"a", "x", kBackspace, "b", kEnter}, 12, "ab", 1, 0},
        EndingCase{"FullFieldEndsAtOnce",
                   {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", kEnter},
                   12,
                   "abcdefghijkl",
                   1,
                   1},
        EndingCase{"ControlLetterIsTyped", {"\x01", kEnter}, 12, "\x01", 1, 0},
        EndingCase{"NoRoomEndsBeforeAnyKey", {"a"}, 0, "", 0, 1},
        EndingCase{"NegativeRoomEndsBeforeAnyKey", {"a"}, -3, "", 0, 1}),
    testing::CaseName());

// Keys as the terminal sends them: every key with a PC code ends an empty field with that code,
// and a control character other than Ctrl+H, I, M and [ is taken into the text.
struct TerminalKeyCase {
  const char* name;
  // The raw input of the whole case, which may hold several keys; TypeBytes decodes it before the
  // field starts reading.
  std::string bytes;
  std::string text;
  int result_code;
};

class ReadKeyFieldTerminalKeyTest : public ReadKeyFieldTest,
                                    public ::testing::WithParamInterface<TerminalKeyCase> {};

TEST_P(ReadKeyFieldTerminalKeyTest, EndsWithTheKeysCode) {
  const TerminalKeyCase& c = GetParam();
  terminal_.TypeBytes(c.bytes);
  ReadKeyField(console_, kRow, kColumn, 12, text_, result_code_);
  EXPECT_EQ(text_, c.text);
  EXPECT_EQ(result_code_, c.result_code);
  // Nothing may stay behind for a later reader, even when a paste runs past the end of the field.
  // This differs from separately typed keys, where the Enter after a full field stays in the
  // script.
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

// The literal for AltDigit is split because a hexadecimal escape takes in every hex digit after
// it, so the "0" would otherwise become part of the escape. CtrlAt builds its string by length,
// since a literal would end at the zero byte. PasteFillsTheField pastes sixteen letters into
// twelve places and keeps "a" to "l".
INSTANTIATE_TEST_SUITE_P(
    TerminalKeys, ReadKeyFieldTerminalKeyTest,
    ::testing::Values(
        TerminalKeyCase{"F11", "\x1b[23~", "", 133},
        TerminalKeyCase{"F12LinuxConsole", "\x1b[24~", "", 134},
        TerminalKeyCase{"ShiftTab", "\x1b[Z", "", 15},
        TerminalKeyCase{"ShiftTabLinuxConsole", "\x1b\t", "", 15},
        TerminalKeyCase{"CtrlLeft", "\x1b[1;5D", "", 115},
        TerminalKeyCase{"CtrlRightRxvt", "\x1bOc", "", 116},
        TerminalKeyCase{"CtrlPageUpRxvt", "\x1b[5^", "", 132},
        TerminalKeyCase{"AltF12", "\x1b[24;3~", "", 140},
        TerminalKeyCase{"ShiftF1", "\x1b[1;2P", "", 84},
        TerminalKeyCase{"AltDigit",
                        "\x1b"
                        "0",
                        "", 129},
        TerminalKeyCase{"CtrlAt", std::string(1, '\0'), "", 3},
        TerminalKeyCase{"CtrlJIsTyped", "\n\r", "\n", 1},
        TerminalKeyCase{"CtrlZIsTyped", "\x1a\r", "\x1a", 1},
        TerminalKeyCase{"CtrlMIsEnter", "a\r", "a", 1},
        TerminalKeyCase{"CtrlHIsBackspace", "ab\b\r", "a", 1},
        TerminalKeyCase{"CtrlIIsTab", "\t", "", 9},
        // A paste types its keys, as if typed.
        TerminalKeyCase{"Paste", "\x1b[200~menu\x1b[201~\r", "menu", 1},
        TerminalKeyCase{"PasteAfterTyping", "ab\x1b[200~cd\x1b[201~\r", "abcd", 1},
        TerminalKeyCase{"PastedLineEndIsEnter", "\x1b[200~menu\n\x1b[201~", "menu", 1},
        TerminalKeyCase{"PastedTabEndsTheEmptyField", "\x1b[200~\tx\x1b[201~", "", 9},
        // What comes after the field's end is dropped.
        TerminalKeyCase{"PasteFillsTheField", "\x1b[200~abcdefghijklmnop\x1b[201~", "abcdefghijkl",
                        1},
        TerminalKeyCase{"PasteAfterItsEnterIsDropped", "\x1b[200~a\rb\x1b[201~", "a", 1}),
    testing::CaseName());

// One echo check: the text returned and the cells shown are compared separately, because a control
// character can enter the text without showing anything.
struct EchoCase {
  const char* name;
  std::vector<Key> keys;
  std::string text;
  std::string field_cells;  // columns kColumn to kColumn + 3 afterwards
  int beeps;
};

class ReadKeyFieldEchoTest : public ReadKeyFieldTest,
                             public ::testing::WithParamInterface<EchoCase> {};

TEST_P(ReadKeyFieldEchoTest, EchoesThroughWriteText) {
  const EchoCase& c = GetParam();
  Type(c.keys);
  ReadKeyField(console_, kRow, kColumn, 12, text_, result_code_);
  EXPECT_EQ(text_, c.text);
  // Four cells, columns 30 to 33. A dot among them is a cell the echo never touched.
  EXPECT_EQ(RowText(console_.screen(), kRow, kColumn, kColumn + 3), c.field_cells);
  EXPECT_EQ(terminal_.beeps(), c.beeps);
}

// Each key echoes at the column its place in the text gives, wherever a control code left the
// cursor. In HomeShowsNothing "x" goes to column 30, the control code takes the place of column 31
// without drawing, and "y" lands in column 32, giving "x.y.". FormFeedClearsTheViewport wipes the
// "x" and the dots too, so only "y" remains. The string with a zero cell needs its explicit length
// of 4, or it would stop after "ab".
INSTANTIATE_TEST_SUITE_P(
    Echo, ReadKeyFieldEchoTest,
    ::testing::Values(
        EchoCase{"Printable", {"a", "b", "c", kEnter}, "abc", "abc.", 0},
        EchoCase{"BackspaceLeavesACodeZeroCell",
                 {"a", "b", "c", kBackspace, kEnter},
                 "ab",
                 std::string("ab\0.", 4),
                 0},
        EchoCase{"BellRingsAndShowsNothing", {"x", "\a", "y", kEnter}, "x\ay", "x.y.", 1},
        EchoCase{"HomeShowsNothing", {"x", "\v", "y", kEnter}, "x\vy", "x.y.", 0},
        EchoCase{"LineFeedShowsNothing", {"x", "\n", "y", kEnter}, "x\ny", "x.y.", 0},
        EchoCase{"CursorCodesShowNothing",
                 {"\x1C", "\x1D", "\x1E", "\x1F", kEnter},
                 "\x1C\x1D\x1E\x1F",
                 "....",
                 0},
        EchoCase{"FormFeedClearsTheViewport", {"x", "\f", "y", kEnter}, "x\fy", "  y ", 0},
        EchoCase{"OtherControlCodesShowTheirGlyphs",
                 {"\x01", "\x1A", kEnter},
                 "\x01\x1A",
                 "\x01\x1A..",
                 0}),
    testing::CaseName());

TEST_F(ReadKeyFieldTest, EchoIsInTheCallersColours) {
  Type({"a", kEnter});
  ReadKeyField(console_, kRow, kColumn, 12, text_, result_code_);
  EXPECT_EQ(console_.screen().At(kRow, kColumn).attribute, 0x4E);
  // The colours must also still be in force after the call, for whatever the caller writes next.
  EXPECT_EQ(AttributeOfNextText(console_), 0x4E);
}

// The outputs are reset before the position is refused: the text goes from "left over" to "" and
// the code from -1 to 0, while the key stays unread.
TEST_F(ReadKeyFieldTest, PositionOffTheScreenFailsWithError5BeforeAnyKey) {
  Type({"a"});
  try {
    ReadKeyField(console_, 26, kColumn, 12, text_, result_code_);
    // Reached only when the call returns normally; without it a missing exception would pass
    // unnoticed.
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
  }
  EXPECT_EQ(text_, "");
  EXPECT_EQ(result_code_, 0);
  EXPECT_EQ(terminal_.keys_left(), 1u);
}

// The "a" is read first, so the break arrives in a field that already holds text; it leaves as a
// BreakRequested exception and not as a result code.
TEST_F(ReadKeyFieldTest, BreakEndsTheField) {
  Type({"a"});
  terminal_.TypeBreak();
  EXPECT_THROW(ReadKeyField(console_, kRow, kColumn, 12, text_, result_code_), BreakRequested);
}

}  // namespace
}  // namespace zormel::screen
