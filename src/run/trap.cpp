#include <new>
#include <optional>
#include <utility>

#include "rewrite/channel_numbers.hpp"
#include "rewrite/replacement.hpp"
#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/fatal_report.hpp"
#include "run/program.hpp"
#include "screen/cp437.hpp"

namespace zormel::run {

using rewrite::textfile::ErrorNumber;
using rewrite::textfile::Failure;

namespace {

// The steps of the rewrite of one file, and the end step its routine's failures are labelled
// with; the rest concern the whole run.
bool IsStepOfOneFile(Step label) {
  switch (label) {
    case Step::kDeriveNames:
    case Step::kMeasure:
    case Step::kWriteWorkFile:
    case Step::kCloseFiles:
    case Step::kEnd:
      return true;
    default:
      return false;
  }
}

}  // namespace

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
    console.WriteText(screen::Cp437Text(state_.FileName));
    console.Pause(2);
    CallRoutine([&] { screen::DrawBox(console, state_.ShadowChar, Erasing(kNotFoundBox)); });
    // The colours of the prompt box, which the file-name line is written on.
    console.SetColours(14, 4);
  } else {
    services_.standard_error << " <Error>  Cannot find " << state_.FileName << '\n';
    SayInPlainWords(failure, Step::kOpenMenuFile);
    exit_code_ = kExitFailure;
    ++files_failed_;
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
  if (options_.all_without_dialogue && IsStepOfOneFile(label)) return PassOverFailedFile(label);
  return Step::kEnd;
}

Step Program::PassOverFailedFile(Step label) {
  ++files_failed_;
  // The write channel first: if writing out what waits fails, the menu file is closed still.
  for (const int channel : {rewrite::kWriteChannel, rewrite::kReadChannel}) {
    try {
      services_.channels.CloseChannels({channel});
    } catch (const Failure&) {
      // The file is given up either way.
    }
  }
  // Only once pass 2 has begun is the work file this run's own.
  if (label == Step::kWriteWorkFile || label == Step::kCloseFiles || label == Step::kEnd) {
    DiscardWorkFile();
  }
  return Step::kMoreNames;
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
