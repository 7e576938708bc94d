#include <new>
#include <optional>
#include <utility>

#include "rewrite/replacement.hpp"
#include "rewrite/textfile/failure.hpp"
#include "run/fatal_report.hpp"
#include "run/number_form.hpp"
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
  services_.standard_error << " <Error>  Cannot find " << state_.FileName << '\n';
  exit_code_ = kExitFailure;
  // A Selective run asks for the next name; any other run goes on with the next name of its
  // list, or ends: asking to open the same missing file again would never end.
  return state_.RunMode == "S" ? Step::kFileName : Step::kMoreNames;
}

Step Program::GeneralReport(ErrorNumber error_number, Step label) {
  services_.standard_error << "Error " << NumberForm(static_cast<int>(error_number))
                           << " Occurred @ Line " << NumberForm(LabelOf(label)) << '\n';
  exit_code_ = kExitFailure;
  return Step::kEnd;
}

void Program::FatalReport(ErrorNumber error_number, Step label) {
  std::ostream& out = services_.standard_output;
  out << FatalReportText(error_number, LabelOf(label)) << std::flush;
  services_.channels.CloseAll();
  if (services_.wait_for_any_key) {
    out << "\r\nHit any key to return to system" << std::flush;
    services_.wait_for_any_key();
    out << "\r\n" << std::flush;
  }
  exit_code_ = kExitFailure;
  finished_ = true;
}

}  // namespace zormel::run
