#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "run/program_state.hpp"
#include "run/run_face.hpp"
#include "screen/console.hpp"
#include "screen/draw_box.hpp"
#include "screen/terminal.hpp"

namespace zormel::run {

// The full-screen dialogue: the sign-on screen, the prompt box and its lines, the boxes that
// tell of a missing file or an empty directory, and the report on a cleared screen. What the
// report says in plain words waits on standard error until the terminal is given back.
// The screen routines' failures come out as RoutineFailure; the console's failures (error 5)
// as they are.
class ScreenFace : public RunFace {
 public:
  // `state` gives the help text and the shared ShadowChar of the boxes, which DrawBox sets.
  ScreenFace(std::unique_ptr<screen::Terminal> terminal, ProgramState& state,
             std::ostream& standard_error);

  // The sign-on screen, until any key is pressed, leaving the blank frame behind.
  void SignOn();

  std::optional<std::string> AskForRunMode() override;
  NameAnswer AskForFileName(std::string& file_name) override;
  void WorkingOn(std::string_view file_name) override;
  bool BreakPressed() override;
  bool MenuFileNotFound(std::string_view file_name, const std::string& plain_words) override;
  bool NoMenuFiles() override;
  void GeneralReport(dos::ErrorNumber error_number, Step label, std::string plain_words) override;
  void End() override;
  void GiveBack() override;

 private:
  void Draw(const screen::BoxSpec& box);
  // Shows a message in its box with a beep for two seconds, then erases the box. Each text is
  // written as it comes: one too long for the rest of its row starts on the next.
  void FlashBox(const screen::BoxSpec& box, std::initializer_list<std::string_view> message);

  // The console draws on the terminal, so the terminal goes first.
  std::unique_ptr<screen::Terminal> terminal_;
  screen::Console console_;
  ProgramState& state_;
  std::ostream& standard_error_;
  std::optional<std::string> words_after_screen_;
  bool given_back_ = false;
};

}  // namespace zormel::run
