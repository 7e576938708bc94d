#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/dialogue.hpp"

namespace zormel::run {
namespace {

namespace attr = testing::attributes;
using screen::CellScreen;
using screen::RowText;
using testing::AllAttributes;
using testing::kEnter;
using testing::kEsc;
using namespace std::chrono_literals;

constexpr std::string_view kNotFoundText = " <Error>  Cannot find NOSUCH.MDF";

// The one frame that shows the text at row 20 from column 32.
const CellScreen* FrameShowing(const testing::RecordingTerminal& terminal, std::string_view text) {
  // Null when no frame matches, the latest when several do. The pointer leads into the terminal's
  // own frames, so it serves only as long as those stay in place.
  const CellScreen* found = nullptr;
  for (const CellScreen& frame : terminal.frames()) {
    if (RowText(frame, 20, 32, 31 + static_cast<int>(text.size())) == text) found = &frame;
  }
  return found;
}

class ScreenTrapTest : public testing::DialogueTest {
 protected:
  // Enter leaves the sign-on screen, s chooses a Selective run at the main prompt, and the name
  // with its Enter answers the file-name line.
  void ChooseSelectiveAndType(std::string_view name) {
    terminal_.Type(kEnter);
    terminal_.TypeText("s");
    terminal_.TypeText(name);
    terminal_.Type(kEnter);
  }
};

TEST_F(ScreenTrapTest, MissingMenuFileShowsTheNotFoundBoxForTwoSeconds) {
  ChooseSelectiveAndType("nosuch");
  // Late enough not to end the box's pause.
  terminal_.Type(kEsc, 10s);
  std::vector<std::chrono::duration<double>> shown_at;
  terminal_.on_present = [&](const CellScreen&) { shown_at.emplace_back(terminal_.elapsed()); };
  ASSERT_EQ(Run(), kExitNormal);

  const CellScreen* box = FrameShowing(terminal_, kNotFoundText);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(AllAttributes(*box, 20, 32, 53, attr::kBlackOnCyan));
  EXPECT_EQ(RowText(*box, 19, 30, 32), " \xC9\xCD");
  EXPECT_EQ(RowText(*box, 21, 71, 73), "\xCD\xBC ");
  EXPECT_TRUE(AllAttributes(*box, 19, 30, 73, attr::kBlackOnCyan));
  EXPECT_TRUE(AllAttributes(*box, 22, 32, 75, 0x00));  // the shadow
  EXPECT_EQ(terminal_.beeps(), 1);
  // The box is the frame before last; the last one comes when its pause is over.
  ASSERT_EQ(box, &terminal_.frames().at(terminal_.frames().size() - 2));
  EXPECT_NEAR((shown_at.back() - shown_at.at(shown_at.size() - 2)).count(), 2.0, 0.05);

  // Erased blue, shadow and all, and the file-name line is asked again.
  for (int row = 19; row <= 22; ++row) {
    // The box covers columns 30 to 73 of rows 19 to 21; its shadow lies one row lower and two
    // columns to the right, so row 19 ends at 73 and row 22 starts at 32.
    EXPECT_TRUE(AllAttributes(last_frame(), row, row == 22 ? 32 : 30, row == 19 ? 73 : 75,
                              attr::kBlueOnBlue));
  }
  EXPECT_EQ(RowText(last_frame(), 10, 18, 45), "Enter {??????.mdf} filename:");
  EXPECT_TRUE(AllAttributes(last_frame(), 10, 47, 58, attr::kYellowOnRed));
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

// The name is looked for by its UTF-8 and shown as the characters typed, not as its bytes.
TEST_F(ScreenTrapTest, NotFoundBoxShowsANonAsciiNameAsTyped) {
  terminal_.Type(kEnter);
  terminal_.TypeText("s");
  terminal_.TypeBytes("\xC3\xA9t\xC3\x89");
  terminal_.Type(kEnter);
  terminal_.Type(kEsc, 10s);
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_NE(FrameShowing(terminal_, " <Error>  Cannot find \x82T\x90.MDF "), nullptr);
  EXPECT_EQ(terminal_.beeps(), 1);
}

TEST_F(ScreenTrapTest, AKeyEndsTheNotFoundBoxEarlyAndIsTheNextKey) {
  ChooseSelectiveAndType("nosuch");
  // Half a second falls inside the two-second pause. No other key is queued, so this one must both
  // end the pause and answer the file-name line.
  terminal_.Type(kEsc, 500ms);
  ASSERT_EQ(Run(), kExitNormal);

  EXPECT_NE(FrameShowing(terminal_, kNotFoundText), nullptr);
  EXPECT_LT(terminal_.elapsed(), 1s);
  EXPECT_EQ(terminal_.keys_left(), 0u);
  EXPECT_EQ(RowText(last_frame(), 10, 18, 45), "Enter {??????.mdf} filename:");
}

TEST_F(ScreenTrapTest, GeneralReportOnTheClearedScreenEndsTheRun) {
  // A title longer than its field of 70 is refused inside the formatter.
  const std::string menu = "%" + std::string(71, 'T') + "\r\n";
  dir_.Write("MENU.MDF", menu);
  ChooseSelectiveAndType("menu");
  std::optional<std::string> said_before_restore;
  terminal_.on_restore = [&] { said_before_restore = standard_error_.str(); };
  ASSERT_EQ(Run(), kExitFailure);

  const std::string report = "Error  5  Occurred @ Line  32767 ";
  for (int row = 1; row <= screen::kRows; ++row) {
    const std::string expected =
        row == 3 ? report + std::string(80 - report.size(), ' ') : std::string(80, ' ');
    EXPECT_EQ(RowText(last_frame(), row), expected) << "row " << row;
    EXPECT_TRUE(AllAttributes(last_frame(), row, 1, 80, attr::kGreyOnBlack));
  }
  EXPECT_EQ(dir_.Read("MENU.MDF"), menu);
  // Once the screen is given back, the same in plain words as a command-line run says it.
  EXPECT_EQ(said_before_restore, "");
  EXPECT_EQ(standard_error_.str(),
            "zormel: MENU.MDF: line 1: a title longer than 70 characters (71)\n");
  EXPECT_EQ(terminal_.restores(), 1);
}

TEST_F(ScreenTrapTest, FatalReportGivesTheTerminalBackBeforeItIsWritten) {
  dir_.Write("MENU.MDF", testing::kSmallMenu);
  // A backup that cannot be opened: the first-time branch then finds its name taken.
  std::filesystem::create_directory("MENU.###");
  std::optional<std::string> written_before_restore;
  terminal_.on_restore = [&] {
    if (!written_before_restore) written_before_restore = standard_output_.str();
  };
  ChooseSelectiveAndType("menu");
  ASSERT_EQ(Run(), kExitFailure);

  EXPECT_EQ(written_before_restore, "");
  EXPECT_EQ(standard_output_.str(),
            "\r\nFile already exists in line 16000 of module ZORMEL   at address 3E80:003A\r\n");
  // After the report, as a command-line run says it.
  EXPECT_EQ(standard_error_.str(),
            "zormel: MENU.MDF: not replaced: MENU.###: Is a directory; the rewritten text is in "
            "MENU.WRK\n");
  EXPECT_EQ(dir_.Read("MENU.MDF"), testing::kSmallMenu);
}

}  // namespace
}  // namespace zormel::run
