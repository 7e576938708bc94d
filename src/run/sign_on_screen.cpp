#include <string>

#include "dos/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/colours.hpp"
#include "run/routine_call.hpp"
#include "run/screen_face.hpp"
#include "screen/credit_text.hpp"

namespace zormel::run {
namespace {

using dos::CharacterOf;
using dos::RepeatedCharacter;

constexpr CellPosition kVersionLabel{24, 20};
constexpr int kLeftTee = 181;   // ╡
constexpr int kRightTee = 198;  // ╞
constexpr int kDoubleLine = 205;
// Wider than the version label, so that the frame line written over it takes all of it.
constexpr int kVersionLabelCover = 40;

}  // namespace

void ScreenFace::SignOn() {
  // The version label sits in the frame's bottom line, its tees in the frame's colours.
  const auto frame_colours = [&] {
    console_.SetColours(kSignOnFrame.foreground, kSignOnFrame.background);
  };

  console_.SelectTextMode();
  console_.ClearScreen();
  Draw(kSignOnFrame);
  Draw(kTitleBox);
  console_.MoveCursor(kTitleText.row, kTitleText.column);
  console_.WriteText("Z O R M E L");

  console_.MoveCursor(kVersionLabel.row, kVersionLabel.column);
  frame_colours();
  console_.WriteText(CharacterOf(kLeftTee));
  console_.SetColours(kBlack, kCyan);
  console_.WriteText(" Version 2.0      ");
  std::string credit;
  CallRoutine([&] { credit = screen::CreditText(); });
  console_.WriteText(credit);
  console_.WriteText(" ");
  frame_colours();
  console_.WriteText(CharacterOf(kRightTee));

  Draw(kHelpBox);
  const CellPosition help = TextStart(kHelpBox);
  for (int index = 1; index <= ProgramState::kHelpLines; ++index) {
    console_.MoveCursor(help.row + index, help.column);
    console_.WriteText(state_.HelpText[static_cast<std::size_t>(index)]);
  }
  Draw(kKeyBox);
  const CellPosition key = TextStart(kKeyBox);
  console_.MoveCursor(key.row, key.column);
  console_.WriteText("<Enter>");

  // Any key at all goes on; which one does not matter. A paste is no key anyone pressed.
  while (screen::IsPaste(console_.WaitKey())) console_.Beep();

  console_.MoveCursor(kVersionLabel.row, kVersionLabel.column);
  frame_colours();
  console_.WriteText(RepeatedCharacter(kVersionLabelCover, kDoubleLine));
  Draw(kHelpAreaClearing);
}

}  // namespace zormel::run
