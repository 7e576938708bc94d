#include <string>

#include "rewrite/textfile/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/program.hpp"
#include "screen/credit_text.hpp"

namespace zormel::run {
namespace {

using rewrite::textfile::CharacterOf;
using rewrite::textfile::RepeatedCharacter;

constexpr int kVersionLabelRow = 24;
constexpr int kVersionLabelColumn = 20;
constexpr int kLeftTee = 181;   // ╡
constexpr int kRightTee = 198;  // ╞
constexpr int kDoubleLine = 205;
// Wider than the version label, so that the frame line written over it takes all of it.
constexpr int kVersionLabelCover = 40;

}  // namespace

void Program::SignOnScreen() {
  auto& console = *console_;
  auto draw = [&](const screen::BoxSpec& box) {
    CallRoutine([&] { screen::DrawBox(console, state_.ShadowChar, box); });
  };

  console.SelectTextMode();
  console.ClearScreen();
  draw(kSignOnFrame);
  draw(kTitleBox);
  console.MoveCursor(4, 32);
  console.WriteText("Z O R M E L");

  console.MoveCursor(kVersionLabelRow, kVersionLabelColumn);
  console.SetColours(14, 1);
  console.WriteText(CharacterOf(kLeftTee));
  console.SetColours(0, 3);
  console.WriteText(" Version 2.0      ");
  std::string credit;
  CallRoutine([&] { credit = screen::CreditText(); });
  console.WriteText(credit);
  console.WriteText(" ");
  console.SetColours(14, 1);
  console.WriteText(CharacterOf(kRightTee));

  draw(kHelpBox);
  for (int index = 1; index <= ProgramState::kHelpLines; ++index) {
    console.MoveCursor(index + 9, 8);
    console.WriteText(state_.HelpText[static_cast<std::size_t>(index)]);
  }
  draw(kKeyBox);
  console.MoveCursor(20, 64);
  console.WriteText("<Enter>");

  // Any key at all goes on; which one does not matter. A paste is no key anyone pressed.
  while (screen::IsPaste(console.WaitKey())) console.Beep();

  console.MoveCursor(kVersionLabelRow, kVersionLabelColumn);
  console.SetColours(14, 1);
  console.WriteText(RepeatedCharacter(kVersionLabelCover, kDoubleLine));
  draw(kHelpAreaClearing);
}

}  // namespace zormel::run
