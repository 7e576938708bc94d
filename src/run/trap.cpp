#include <new>
#include <optional>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "rewrite/channel_numbers.hpp"
#include "rewrite/replacement.hpp"
#include "run/fatal_report.hpp"
#include "run/plain_words.hpp"
#include "run/program.hpp"
#include "run/routine_call.hpp"

namespace zormel::run {

using dos::ErrorNumber;
using dos::Failure;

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

// Only the replace's last look raises this conflict within the replace.
bool IsChangeMetAtReplace(const Failure& failure) {
  return failure.conflict() &&
         failure.conflict()->kind == dos::Conflict::Kind::kChangedDuringRewrite;
}

}  // namespace

Step Program::Trap(const Failure& failure, Step label) {
  std::optional<Failure> failure_in_trap;
  Step fatal_label = Step::kTrap;
  try {
    switch (label) {
      case Step::kOpenMenuFile:
        return MenuFileNotFound(failure);
      case Step::kReplace:
        if (IsChangeMetAtReplace(failure)) return ChangedAtReplace(failure);
        // No backup yet (or none that can be opened): this is the file's first rewrite.
        replace_failure_ = failure;
        if (const std::optional<Failure> changed = MakeFirstBackup()) {
          return ChangedAtReplace(*changed);
        }
        return Step::kAfterFile;
      default:
        return GeneralReport(failure, label);
    }
  } catch (const RoutineFailure& raised) {
    failure_in_trap = raised;
    fatal_label = Step::kEnd;
  } catch (const Failure& raised) {
    failure_in_trap = raised;
  } catch (const std::bad_alloc&) {
    failure_in_trap = Failure(ErrorNumber::kOutOfStringSpace);
  }
  FatalReport(*failure_in_trap, fatal_label);
  return Step::kEnd;
}

Step Program::MenuFileNotFound(const Failure& failure) {
  if (face_->MenuFileNotFound(state_.FileName, PlainWords(failure, Step::kOpenMenuFile))) {
    exit_code_ = kExitFailure;
    ++files_failed_;
  }
  // A Selective run asks for the next name; any other run goes on with the next name of its
  // list, or ends: asking to open the same missing file again would never end.
  return state_.RunMode == "S" ? Step::kFileName : Step::kMoreNames;
}

std::optional<Failure> Program::MakeFirstBackup() {
  try {
    rewrite::MakeFirstBackup(state_.FileName, state_.WorkName, state_.BackupName,
                             state_.rewrite_start->menu_file, services_.channels);
    return std::nullopt;
  } catch (const Failure& failure) {
    if (!IsChangeMetAtReplace(failure)) throw;
    return failure;
  }
}

Step Program::ChangedAtReplace(const Failure& failure) {
  rewrite_.DiscardWorkFile();
  return GeneralReport(failure, Step::kCloseFiles);
}

Step Program::GeneralReport(const Failure& failure, Step label) {
  const bool passed_over = options_.all_without_dialogue && IsStepOfOneFile(label);
  // The run ends here: by the time the report is seen, no later file has been touched.
  if (!passed_over) rewrite_.GiveUpLookAhead();
  face_->GeneralReport(failure.error_number(), label, PlainWords(failure, label));
  exit_code_ = kExitFailure;
  if (passed_over) return PassOverFailedFile(label);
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
    rewrite_.DiscardWorkFile();
  }
  return Step::kMoreNames;
}

void Program::FatalReport(const Failure& failure, Step label) {
  rewrite_.GiveUpLookAhead();
  face_->GiveBack();
  services_.standard_output << FatalReportText(failure.error_number(), LabelOf(label))
                            << std::flush;
  SayInPlainWords(services_.standard_error, PlainWords(failure, label));
  HandBackToSystem();
  exit_code_ = kExitFailure;
  finished_ = true;
}

}  // namespace zormel::run
