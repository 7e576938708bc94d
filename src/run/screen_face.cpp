/*
 * Plays the dialogue by writing boxes and text to one console and reading keys from it. A message
 * box is shown and erased within a single call, while a general report stays on the screen and
 * leaves its plain words for GiveBack to print. Such a report must therefore come before the first
 * GiveBack. Colours set by one call stay in force for whatever is written next.
 */
#include "run/screen_face.hpp"

#include <utility>

#include "dos/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/colours.hpp"
#include "run/plain_words.hpp"
#include "run/routine_call.hpp"
#include "screen/cp437.hpp"
#include "screen/print_hot_keys.hpp"

namespace zormel::run {

// Members are built in declaration order, so the console is given the terminal through terminal_:
// the parameter is already empty by then.
ScreenFace::ScreenFace(std::unique_ptr<screen::Terminal> terminal, ProgramState& state,
                       std::ostream& standard_error)
    : terminal_(std::move(terminal)),
      console_(*terminal_),
      state_(state),
      standard_error_(standard_error) {}

void ScreenFace::Draw(const screen::BoxSpec& box) {
  CallRoutine([&] { screen::DrawBox(console_, state_.ShadowChar, box); });
}

std::optional<std::string> ScreenFace::AskForRunMode() {
  Draw(kPromptBox);
  console_.MoveCursor(kRunModeQuestion.row, kRunModeQuestion.column);
  CallRoutine([&] {
    screen::PrintHotKeys(console_, kHotKeyColour, "{S}elective or {A}ll .mdf Files, {E}xit: _",
                         kPromptBox.foreground, "");
  });
  const screen::Key key = console_.WaitKey();
  // Pasted text is never taken key by key: its "a" would start an All run.
  if (screen::IsPaste(key)) {
    console_.Beep();
    return std::nullopt;
  }
  return key;
}

bool ScreenFace::BreakPressed() { return terminal_->BreakPressed(); }

void ScreenFace::FlashBox(const screen::BoxSpec& box,
                          std::initializer_list<std::string_view> message) {
  Draw(box);
  console_.Beep();
  const CellPosition start = TextStart(box);
  console_.MoveCursor(start.row, start.column);
  for (const std::string_view text : message) console_.WriteText(text);
  // A key pressed meanwhile ends the pause early and stays unread, to be the next prompt's key.
  console_.Pause(2);
  Draw(Erasing(box));
}

bool ScreenFace::MenuFileNotFound(std::string_view file_name, const std::string& /*plain_words*/) {
  // The screen shows code page 437, so an é given as two UTF-8 bytes is written as the single code
  // 82 hex.
  FlashBox(kNotFoundBox, {" <Error>  Cannot find ", screen::Cp437Text(file_name)});
  // The file-name line is written on the prompt box.
  console_.SetColours(kPromptBox.foreground, kPromptBox.background);
  // With false, the caller leaves the exit code and the count of failed files alone.
  return false;
}

bool ScreenFace::NoMenuFiles() {
  FlashBox(kNoFilesBox, {"< No .mdf Files Found! >"});
  return true;
}

void ScreenFace::GeneralReport(dos::ErrorNumber error_number, Step label, std::string plain_words) {
  console_.SetColours(kRuntimeForeground, kRuntimeBackground);
  console_.ClearScreen();
  console_.WriteLine("");
  console_.WriteLine("");
  console_.WriteText("Error ");
  console_.WriteNumber(static_cast<int>(error_number), false);
  console_.WriteText(" Occurred @ Line ");
  console_.WriteNumber(LabelOf(label), true);
  // Said once the terminal is given back, below the report's screen.
  words_after_screen_ = std::move(plain_words);
}

void ScreenFace::End() { console_.SetColours(kRuntimeForeground, kRuntimeBackground); }

void ScreenFace::GiveBack() {
  if (std::exchange(given_back_, true)) return;
  // The last frame has to go out while the terminal is still in the dialogue's hands.
  console_.Present();
  terminal_->Restore();
  if (words_after_screen_) SayInPlainWords(standard_error_, *words_after_screen_);
}

}  // namespace zormel::run
