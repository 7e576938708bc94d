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

Step Program::Trap(ErrorNumber error_number, Step label) {
  std::optional<ErrorNumber> failure;
  try {
    switch (label) {
      case Step::kOpenMenuFile:
        return MenuFileNotFound();
      case Step::kReplace:
        // No backup yet (or none that can be opened): this is the file's first rewrite.
        rewrite::MakeFirstBackup(state_.FileName, state_.WorkName, state_.BackupName,
                                 services_.channels);
        return Step::kAfterFile;
      default:
        return GeneralReport(error_number, label);
    }
  } catch (const Failure& raised) {
    failure = raised.error_number();
  } catch (const std::bad_alloc&) {
    failure = ErrorNumber::kOutOfStringSpace;
  }
  FatalReport(*failure, std::exchange(failure_in_routine_, false) ? Step::kEnd : Step::kTrap);
  return Step::kEnd;
}

Step Program::MenuFileNotFound() {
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
    exit_code_ = kExitFailure;
  }
  // A Selective run asks for the next name; any other run goes on with the next name of its
  // list, or ends: asking to open the same missing file again would never end.
  return state_.RunMode == "S" ? Step::kFileName : Step::kMoreNames;
}

Step Program::GeneralReport(ErrorNumber error_number, Step label) {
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
  } else {
    using rewrite::textfile::NumberForm;
    services_.standard_error << "Error " << NumberForm(static_cast<int>(error_number))
                             << " Occurred @ Line " << NumberForm(LabelOf(label)) << '\n';
  }
  exit_code_ = kExitFailure;
  return Step::kEnd;
}

void Program::FatalReport(ErrorNumber error_number, Step label) {
  ReleaseScreen();
  services_.standard_output << FatalReportText(error_number, LabelOf(label)) << std::flush;
  HandBackToSystem();
  exit_code_ = kExitFailure;
  finished_ = true;
}

}  // namespace zormel::run
