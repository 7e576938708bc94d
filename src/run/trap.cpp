#include <new>
#include <optional>
#include <utility>

#include "rewrite/replacement.hpp"
#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/fatal_report.hpp"
#include "run/program.hpp"

namespace zormel::run {

using rewrite::textfile::ErrorNumber;
using rewrite::textfile::Failure;

Step Program::Trap(const Failure& failure, Step label) {
  std::optional<Failure> failure_in_trap;
  try {
    switch (label) {
      case Step::kOpenMenuFile:
        return MenuFileNotFound(failure);
      case Step::kReplace:
        // No backup yet (or none that can be opened): this is the file's first rewrite.
        replace_failure_ = failure;
        rewrite::MakeFirstBackup(state_.FileName, state_.WorkName, state_.BackupName,
                                 services_.channels);
        return Step::kAfterFile;
      default:
        return GeneralReport(failure, label);
    }
  } catch (const Failure& raised) {
    failure_in_trap = raised;
  } catch (const std::bad_alloc&) {
    failure_in_trap = Failure(ErrorNumber::kOutOfStringSpace);
  }
  FatalReport(*failure_in_trap,
              std::exchange(failure_in_routine_, false) ? Step::kEnd : Step::kTrap);
  return Step::kEnd;
}

Step Program::MenuFileNotFound(const Failure& failure) {
  if (console_) {
    auto& console = *console_;
    CallRoutine([&] { screen::DrawBox(console, state_.ShadowChar, kNotFoundBox); });
    console.Beep();
    console.MoveCursor(20, 32);
    console.WriteText(" <Error>  Cannot find ");
    console.WriteText(state_.FileName);
    console.Pause(2);
    CallRoutine([&] { screen::DrawBox(console, state_.ShadowChar, Erasing(kNotFoundBox)); });
    // The colours of the prompt box, which the file-name line is written on.
    console.SetColours(14, 4);
  } else {
    services_.standard_error << " <Error>  Cannot find " << state_.FileName << '\n';
    SayInPlainWords(failure, Step::kOpenMenuFile);
    exit_code_ = kExitFailure;
  }
  // A Selective run asks for the next name; any other run goes on with the next name of its
  // list, or ends: asking to open the same missing file again would never end.
  return state_.RunMode == "S" ? Step::kFileName : Step::kMoreNames;
}

Step Program::GeneralReport(const Failure& failure, Step label) {
  const ErrorNumber error_number = failure.error_number();
  if (console_) {
    auto& console = *console_;
    console.SetColours(7, 0);
    console.ClearScreen();
    console.WriteLine("");
    console.WriteLine("");
    console.WriteText("Error ");
    console.WriteNumber(static_cast<int>(error_number), false);
    console.WriteText(" Occurred @ Line ");
    console.WriteNumber(LabelOf(label), true);
    // Said once the terminal is given back, below the report's screen.
    words_after_screen_ = PlainWords(failure, label);
  } else {
    using rewrite::textfile::NumberForm;
    services_.standard_error << "Error " << NumberForm(static_cast<int>(error_number))
                             << " Occurred @ Line " << NumberForm(LabelOf(label)) << '\n';
    SayInPlainWords(failure, label);
  }
  exit_code_ = kExitFailure;
  return Step::kEnd;
}

void Program::FatalReport(const Failure& failure, Step label) {
  ReleaseScreen();
  services_.standard_output << FatalReportText(failure.error_number(), LabelOf(label))
                            << std::flush;
  SayInPlainWords(failure, label);
  HandBackToSystem();
  exit_code_ = kExitFailure;
  finished_ = true;
}

}  // namespace zormel::run
