/*
 * Runs the program as a loop of steps: Run hands the current step to Perform, which has it carried
 * out and gives back the next one, until finished_ is set. The steps work on the same state and
 * channels, so each finds what earlier ones left there. A failure goes to Trap, which names the
 * step to go on with, while a break leaves the loop for good. StartUp chooses the way in from the
 * options and arguments, and only the way into the dialogue puts the screen in place of the line
 * face.
 */
#include "run/program.hpp"

#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "rewrite/file_names.hpp"
#include "run/help_text.hpp"
#include "run/line_face.hpp"
#include "run/routine_call.hpp"
#include "run/screen_face.hpp"
#include "screen/terminal_capabilities.hpp"

namespace zormel::run {

using dos::ErrorNumber;
using dos::Failure;
using Directories = files::NameResolver::Directories;

// Members are built in the order of their declaration in the class. choice_ and rewrite_ must stay
// declared after state_, services_ and options_, from which they are built.
Program::Program(Services services, RunOptions options)
    : services_(std::move(services)),
      options_(std::move(options)),
      face_(std::make_unique<LineFace>(services_.standard_error)),
      choice_(state_, services_.channels, services_.comspec),
      rewrite_(state_, services_.channels, options_) {}

int Program::Run(std::span<const std::string_view> arguments) {
  arguments_ = arguments;
  Step step = Step::kStartUp;
  try {
    while (!finished_) {
      std::optional<Failure> failure;
      // A step that throws gives no next step, so the label still names the one that failed.
      Step label = step;
      try {
        step = Perform(step);
      } catch (const RoutineFailure& raised) {
        // Handlers are tried in order, so this one has to stand before the one for Failure. The
        // label kEnd lets PlainWords look for the line being formatted.
        failure = raised;
        label = Step::kEnd;
      } catch (const Failure& raised) {
        failure = raised;
      } catch (const std::bad_alloc&) {
        failure = Failure(ErrorNumber::kOutOfStringSpace);
      }
      if (failure) {
        // Called after the inner handlers but inside the outer try, so a break pressed while the
        // trap shows its box still reaches EndOnBreak.
        step = Trap(*failure, label);
        // Only now, because the report made in the trap may still need the formatted line.
        rewrite_.ForgetFormatting();
      }
    }
  } catch (const screen::BreakRequested&) {
    EndOnBreak();
  }
  face_->GiveBack();
  rewrite_.GiveUpLookAhead();
  services_.channels.CloseAll();
  return exit_code_;
}

Step Program::Perform(Step step) {
  switch (step) {
    case Step::kStartUp:
      return StartUp();
    case Step::kMainPrompt:
      return choice_.MainPrompt(*face_);
    case Step::kReadWorkList:
      return choice_.ReadWorkList();
    case Step::kCloseWorkList:
      return choice_.CloseWorkList(*face_);
    case Step::kNextName:
      return choice_.NextName();
    case Step::kFileName:
      return choice_.FileNameLine(*face_);
    case Step::kDeriveNames:
      return rewrite_.DeriveNames();
    case Step::kOpenMenuFile:
      return rewrite_.OpenMenuFile();
    case Step::kMeasure:
      return rewrite_.Measure();
    case Step::kWriteWorkFile:
      return rewrite_.WriteWorkFile();
    case Step::kCloseFiles:
      return rewrite_.CloseFiles();
    case Step::kReplace:
      return rewrite_.Replace();
    case Step::kAfterFile:
      return rewrite_.AfterFile();
    case Step::kMoreNames:
      return MoreNames();
    case Step::kEnd:
      return End();
    case Step::kMeasureNext:
    case Step::kClearWidths:
    case Step::kTrap:
      break;
  }
  // Step 120 is pass 1's way back to the next line of step 110 and step 160 is part of step
  // 100; the trap is entered only by a failure.
  throw std::logic_error("no step of its own: " + std::to_string(LabelOf(step)));
}

Step Program::StartUp() {
  std::string tail;
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    tail = dos::Join(tail, i == 0 ? "" : " ");
    tail = dos::Join(tail, arguments_[i]);
  }
  // The shortened upper-case form only tells whether anything was given. The file name is taken
  // from tail as typed, since case matters in a Linux name.
  state_.CommandTail = dos::RemoveBlanks(dos::UpperCase(tail));
  for (int i = 1; i <= ProgramState::kHelpLines; ++i) {
    state_.HelpText[static_cast<std::size_t>(i)] = kHelpLines[static_cast<std::size_t>(i - 1)];
  }
  if (options_.menu_file) {
    services_.channels.TakeDirectories(Directories::kAsSpelt);
    state_.FileName = *options_.menu_file;
    // A single file runs in mode "A" without a list: with FileCount at 0, MoreNames leads to the
    // end.
    state_.RunMode = "A";
    return Step::kDeriveNames;
  }
  if (options_.all_without_dialogue) {
    state_.RunMode = "A";
    return Step::kMainPrompt;
  }
  if (!state_.CommandTail.empty()) {
    state_.FileName = CommandLineFileName(tail);
    state_.RunMode = "A";
    return Step::kDeriveNames;
  }
  if (!SetUpScreen()) {
    exit_code_ = kExitFailure;
    // This stops the loop before kEnd is carried out, so End is not run and the exit code stays 1.
    finished_ = true;
    return Step::kEnd;
  }
  return Step::kMainPrompt;
}

std::string Program::CommandLineFileName(std::string_view tail) {
  auto& channels = services_.channels;
  channels.TakeDirectories(Directories::kAsSpelt);
  const std::string name(dos::RemoveBlanks(tail));
  if (auto spelt = channels.LinuxSpelling(name, rewrite::kMenuFileExtension)) {
    return std::move(*spelt);
  }
  return rewrite::DosFileName(name);
}

bool Program::SetUpScreen() {
  constexpr std::string_view kWithoutIt = "; give a menu file name to rewrite it without one\n";
  std::unique_ptr<screen::Terminal> terminal;
  try {
    if (services_.open_terminal) terminal = services_.open_terminal();
  } catch (const screen::UnsuitableTerminal& refusal) {
    services_.standard_error << "zormel: " << refusal.what() << kWithoutIt;
    return false;
  }
  if (!terminal) {
    services_.standard_error << "zormel: the full-screen dialogue needs a terminal" << kWithoutIt;
    return false;
  }
  auto screen = std::make_unique<ScreenFace>(std::move(terminal), state_, services_.standard_error);
  // The move hands over ownership only; the object stays where it is, so the reference still
  // holds.
  ScreenFace& sign_on = *screen;
  // A failure on the sign-on screen is reported on the screen.
  face_ = std::move(screen);
  sign_on.SignOn();
  return true;
}

Step Program::MoreNames() const {
  // Modes "S" and "E" end here, as does "A" once FileCount is down to 0.
  return state_.RunMode == "A" && state_.FileCount > 0 ? Step::kNextName : Step::kEnd;
}

Step Program::End() {
  face_->End();
  // The tally appears only when something failed, for example "zormel: 5 rewritten, 1 failed".
  if (options_.all_without_dialogue && files_failed_ > 0) {
    services_.standard_error << "zormel: " << rewrite_.files_rewritten() << " rewritten, "
                             << files_failed_ << " failed\n"
                             << std::flush;
  }
  finished_ = true;
  return Step::kEnd;
}

}  // namespace zormel::run
