#include <gtest/gtest.h>

#include <string>

#include "screen/key.hpp"
#include "support/case_name.hpp"
#include "support/dialogue.hpp"

namespace zormel::run {
namespace {

namespace attr = testing::attributes;
using screen::CellScreen;
using screen::ForegroundMap;
using screen::RowText;
using testing::AllAttributes;
using testing::kBackspace;
using testing::kEnter;
using testing::kEsc;
using testing::kTab;

constexpr std::string_view kFileNamePrompt = "Enter {??????.mdf} filename:";

class SelectiveRunTest : public testing::DialogueTest {
 protected:
  // Through the sign-on screen to Selective mode.
  void ChooseSelective() {
    // Enter leaves the sign-on screen; the main prompt upper-cases the s, so either case chooses
    // Selective.
    terminal_.Type(kEnter);
    terminal_.TypeText("s");
  }

  void ExpectFileNameLine(const CellScreen& screen) {
    EXPECT_EQ(RowText(screen, 10, 18, 45), kFileNamePrompt);
    // One letter a cell, the foreground colour in hexadecimal: the ten characters between the
    // braces are light cyan (B, 11), the braces and the rest yellow (E, 14).
    EXPECT_EQ(ForegroundMap(screen, 10, 18, 45), "EEEEEEEBBBBBBBBBBEEEEEEEEEEE");
    // The arrow stands in the cell just before the field, which begins at column 47.
    EXPECT_EQ(screen.At(10, 46).code, 16);
    EXPECT_TRUE(AllAttributes(screen, 10, 46, 46, attr::kBlinkingLightCyanOnRed));
  }
};

TEST_F(SelectiveRunTest, RewritesTheTypedFileAndAsksForTheNextName) {
  dir_.Write("MENU.MDF", testing::kSmallMenu);
  ChooseSelective();
  terminal_.TypeText("menu");
  terminal_.Type(kEnter);
  // After a rewrite the program asks for another name, so the script needs this Esc to end the
  // run.
  terminal_.Type(kEsc);
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(dir_.Read("MENU.MDF"), testing::kSmallMenuRewritten);
  EXPECT_EQ(dir_.Read("MENU.###"), testing::kSmallMenu);
  EXPECT_FALSE(dir_.Exists("MENU.WRK"));
  // The line the Esc was typed on: the name typed before has gone from the field.
  ExpectFileNameLine(last_frame());
  // Columns 47 to 58 are the twelve cells of the field, which the blanks at the end of the prompt
  // overwrite when the line is shown again.
  EXPECT_EQ(RowText(last_frame(), 10, 47, 58), std::string(12, ' '));
  EXPECT_TRUE(AllAttributes(last_frame(), 10, 47, 58, attr::kYellowOnRed));
  EXPECT_EQ(terminal_.beeps(), 0);
  EXPECT_EQ(terminal_.restores(), 1);
}

TEST_F(SelectiveRunTest, TypedNameShowsInLightCyanInTheField) {
  ChooseSelective();
  terminal_.TypeText("ab");
  // Esc does not end the run while the field holds text, so both letters are taken out first.
  terminal_.Type(kBackspace);
  terminal_.Type(kBackspace);
  terminal_.Type(kEsc);
  ASSERT_EQ(Run(), kExitNormal);

  // Counted from the end: the last frame waits for Esc on an empty field, the one before shows
  // "a", and the third from last still shows "ab".
  const CellScreen& typing = terminal_.frames().at(terminal_.frames().size() - 3);
  ExpectFileNameLine(typing);
  EXPECT_EQ(RowText(typing, 10, 47, 48), "ab");
  EXPECT_EQ(ForegroundMap(typing, 10, 47, 48), "BB");
}

TEST_F(SelectiveRunTest, LowerCaseNameWithItsExtensionFindsTheFileInAnyCase) {
  dir_.Write("menu.mdf", testing::kSmallMenu);
  ChooseSelective();
  // FileNameLine upper-cases what is typed, so the lower-case file is found only if the lookup
  // ignores case. The backup is expected to keep the lower case of the file on disk.
  terminal_.TypeText("menu.mdf");
  terminal_.Type(kEnter);
  terminal_.Type(kEsc);
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(dir_.Read("menu.mdf"), testing::kSmallMenuRewritten);
  EXPECT_EQ(dir_.Read("menu.###"), testing::kSmallMenu);
  EXPECT_EQ(terminal_.beeps(), 0);  // no not-found box
}

// Typed names keep the DOS rule, and a non-ASCII name is matched as on the command line: by
// the bytes of its UTF-8, only ASCII letters in either case.
TEST_F(SelectiveRunTest, TypedNamesAreDosNamesAndNonAsciiOnesMatchTheirUtf8Spelling) {
  const std::string e_acute = "\xc3\xa9";
  dir_.Write("MENU.MDF", testing::kSmallMenu);
  dir_.Write("menu.mdf", testing::kSmallMenu);
  dir_.Write(e_acute + "t" + e_acute + ".mdf", testing::kSmallMenu);
  dir_.Write("\xc3\x89T\xc3\x89.MDF", testing::kSmallMenu);
  ChooseSelective();
  for (const std::string& typed : {std::string("menu.mdf"), std::string("\xc3\xa9T\xc3\xa9")}) {
    terminal_.TypeBytes(typed);
    terminal_.Type(kEnter);
  }
  terminal_.Type(kEsc);
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_EQ(dir_.Read("MENU.MDF"), testing::kSmallMenuRewritten);
  EXPECT_EQ(dir_.Read("menu.mdf"), testing::kSmallMenu);
  EXPECT_EQ(dir_.Read(e_acute + "t" + e_acute + ".mdf"), testing::kSmallMenuRewritten);
  EXPECT_EQ(dir_.Read(e_acute + "t" + e_acute + ".###"), testing::kSmallMenu);
  EXPECT_EQ(dir_.Read("\xc3\x89T\xc3\x89.MDF"), testing::kSmallMenu);
  EXPECT_EQ(terminal_.beeps(), 0);  // no not-found box
}

TEST_F(SelectiveRunTest, EnterOnAnEmptyFieldGoesBackToTheMainPrompt) {
  ChooseSelective();
  terminal_.Type(kEnter);
  terminal_.TypeText("e");
  ASSERT_EQ(Run(), kExitNormal);

  // Shows that the "e" was read by the main prompt and not typed into the field.
  EXPECT_EQ(state().RunMode, "E");
  EXPECT_EQ(RowText(last_frame(), 9, 18, 59), "{S}elective or {A}ll .mdf Files, {E}xit: _");
  // The prompt box is drawn anew over the file-name line, so its row is blank again.
  EXPECT_EQ(RowText(last_frame(), 10, 17, 63), std::string(47, ' '));
  EXPECT_EQ(terminal_.beeps(), 0);
}

// A key as the terminal sends it.
struct RefusedFieldKey {
  std::string name;
  std::string bytes;
};

class RefusedFieldKeyTest : public SelectiveRunTest,
                            public ::testing::WithParamInterface<RefusedFieldKey> {};

TEST_P(RefusedFieldKeyTest, BeepsAndAsksAgain) {
  ChooseSelective();
  terminal_.TypeBytes(GetParam().bytes);
  terminal_.Type(kEsc);
  ASSERT_EQ(Run(), kExitNormal);

  // Exactly one beep also shows that a sequence of several bytes, such as F11's, is taken as one
  // key and not as Esc followed by characters.
  EXPECT_EQ(terminal_.beeps(), 1);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  ExpectFileNameLine(last_frame());
}

// AltDigit is written as two literals because a hexadecimal escape would swallow the digit after
// it. CtrlAt is built by count because a string made from the literal "\0" would be empty.
INSTANTIATE_TEST_SUITE_P(Keys, RefusedFieldKeyTest,
                         ::testing::Values(RefusedFieldKey{"Tab", "\t"},
                                           RefusedFieldKey{"Backspace", "\x7f"},
                                           RefusedFieldKey{"F1", "\x1bOP"},
                                           RefusedFieldKey{"F11", "\x1b[23~"},
                                           RefusedFieldKey{"ShiftTab", "\x1b[Z"},
                                           RefusedFieldKey{"CtrlLeft", "\x1b[1;5D"},
                                           RefusedFieldKey{"AltDigit",
                                                           "\x1b"
                                                           "1"},
                                           RefusedFieldKey{"CtrlAt", std::string(1, '\0')}),
                         testing::CaseName());

// Ctrl+J is a character like any Ctrl+letter: it goes into the name instead of acting as
// Enter, so the Esc after it does not end the run and the Backspace that empties the field
// lets the second Esc end it from the file-name line.
TEST_F(SelectiveRunTest, CtrlJIsTypedIntoTheName) {
  ChooseSelective();
  terminal_.TypeBytes("\n");
  terminal_.Type(kEsc);
  terminal_.Type(kBackspace);
  terminal_.Type(kEsc);
  ASSERT_EQ(Run(), kExitNormal);

  // Had the first Esc ended the run, the Backspace and the second Esc would still be waiting here.
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(terminal_.beeps(), 0);
  ExpectFileNameLine(last_frame());
}

}  // namespace
}  // namespace zormel::run
