// The second line of a report: which file, which of its lines, and what went wrong, in the words
// a Linux user reads. The DOS line before it stays as it was.
#include "run/plain_words.hpp"

#include <pwd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>

#include "dos/dos_name_characters.hpp"
#include "rewrite/channel_numbers.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/lock_patience.hpp"
#include "run/line_problems.hpp"
#include "run/program.hpp"
#include "run/work_list.hpp"

namespace zormel::run {
namespace {

using dos::Conflict;
using dos::ErrorNumber;
using dos::Failure;
using dos::FileOperation;

constexpr std::string_view kLongestText = "32,767 characters";

// What the program's own rule for the error number says, where no refusal of the system lies
// behind it.
std::string RuleBroken(ErrorNumber error_number) {
  switch (error_number) {
    case ErrorNumber::kOutOfMemory:
    case ErrorNumber::kOutOfStringSpace:
      return "out of memory";
    case ErrorNumber::kBadFileNameOrNumber:
      return "an empty name";
    case ErrorNumber::kFileNotFound:
      return "no such file";
    case ErrorNumber::kFileAlreadyOpen:
      return "the file is in use as another of the run's files";
    case ErrorNumber::kFileAlreadyExists:
      return "a file of that name exists already";
    case ErrorNumber::kDiskFull:
      return "the disk is full";
    case ErrorNumber::kBadFileName:
      return "a DOS file name may not hold wildcards (* ?), control characters or any of " +
             std::string(dos::kForbiddenNameCharacters);
    case ErrorNumber::kTooManyFiles:
      return "no room for another file";
    case ErrorNumber::kPathFileAccessError:
      return "read-only to DOS (no write permission), or no regular file (a directory, FIFO or "
             "device)";
    case ErrorNumber::kPathNotFound:
      return "no such directory";
    // Numbers without plainer words here keep the text that belongs to the error number.
    default:
      return ErrorText(error_number);
  }
}

// "mallory", or "user 1001" for a user without a name.
std::string UserName(long long uid) {
  // getpwuid_r puts the strings of the entry into this buffer, and pw_name points into it. The
  // name is therefore copied into the returned string before the buffer goes. An entry that needs
  // more than 1024 bytes makes the call fail, and the user is then given by number.
  std::array<char, 1024> buffer;
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr) {
    return found->pw_name;
  }
  return "user " + std::to_string(uid);
}

// What conflict.who holds depends on the kind: a process id for a locked directory, a user id for
// a foreign backup. backup_name is used for the foreign backup alone.
std::string ConflictWords(const Conflict& conflict, const std::string& backup_name) {
  switch (conflict.kind) {
    case Conflict::Kind::kDirectoryLocked: {
      // The cast drops any part of a second. The process is named only when its id is above 0;
      // otherwise the sentence reads on without the bracket.
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(rewrite::kLockPatience);
      return "another zormel" +
             (conflict.who > 0 ? " (process " + std::to_string(conflict.who) + ")" : "") +
             " is working in this directory; gave up after " + std::to_string(seconds.count()) +
             " seconds";
    }
    case Conflict::Kind::kChangedDuringRewrite:
      return "changed by another program during the rewrite; not replaced";
    case Conflict::Kind::kForeignBackup:
      return backup_name + " belongs to " + UserName(conflict.who) +
             ", neither the menu file's owner nor you, so it is not taken as its backup; not "
             "replaced";
  }
  return {};
}

// The most telling cause comes first: a conflict with another program or user, then the system's
// own error text, and the program's rule for the error number only when neither is there.
std::string Reason(const Failure& failure, const std::string& backup_name = {}) {
  if (const auto& conflict = failure.conflict()) return ConflictWords(*conflict, backup_name);
  if (const auto& refusal = failure.refusal()) return std::strerror(refusal->error);
  return RuleBroken(failure.error_number());
}

// An illegal function call that no system refusal caused is read as a text over its length limit.
// Which text that was depends on the step, so PlainWords chooses the words.
bool IsRuleOnLength(const Failure& failure) {
  return !failure.refusal() && failure.error_number() == ErrorNumber::kIllegalFunctionCall;
}

// Whether a failure while the work file is written concerns the work file rather than the menu
// file that is read.
bool ConcernsWorkFile(const Failure& failure) {
  // With a refusal the operation alone decides: opening for writing, writing and closing belong to
  // the work file, while a refused read is put down to the menu file.
  if (const auto& refusal = failure.refusal()) {
    return refusal->operation == FileOperation::kOpenForWriting ||
           refusal->operation == FileOperation::kWrite ||
           refusal->operation == FileOperation::kClose;
  }
  // Without a refusal only the error number is left to go by. An illegal function call is not
  // among these, so PlainWords can still test for a line that is too long.
  switch (failure.error_number()) {
    case ErrorNumber::kDiskFull:
    case ErrorNumber::kTooManyFiles:
    case ErrorNumber::kFileAlreadyOpen:
    case ErrorNumber::kPathFileAccessError:
    case ErrorNumber::kPathNotFound:
      return true;
    default:
      return false;
  }
}

std::string WithLine(int line, const std::string& reason) {
  return "line " + std::to_string(line) + ": " + reason;
}

}  // namespace

std::string Program::FirstBackupCause(const Failure& failure) const {
  // Unless the backup was only missing, what sent the run to the first-time branch says more
  // than the rename that failed there.
  if (!replace_failure_ || replace_failure_->error_number() == ErrorNumber::kFileNotFound) {
    return Reason(failure);
  }
  const auto& refusal = replace_failure_->refusal();
  // A refusal while opening for reading came from the look at the backup. The system's words name
  // no file, so the backup's name goes in front: a refusal for lack of permission becomes the
  // backup name, then ": Permission denied".
  const bool probe = refusal && refusal->operation == FileOperation::kOpenForReading;
  return (probe ? state_.BackupName + ": " : "") + Reason(*replace_failure_);
}

void SayInPlainWords(std::ostream& out, std::string_view words) {
  // Flushed at once, so the line is out before the run goes on or waits for a key.
  out << "zormel: " << words << '\n' << std::flush;
}

// The label of the failed step decides which file is named and whether a line number is given; the
// reason is worked out once for all steps. The words go into a report, so no state may be changed
// here.
std::string Program::PlainWords(const Failure& failure, Step label) const {
  // A name set in the options for showing takes the place of the one the run works with.
  const std::string menu_file = options_.shown_name.empty() ? state_.FileName : options_.shown_name;
  const int lines_read = services_.channels.LinesRead(rewrite::kReadChannel);
  std::string reason = Reason(failure, state_.BackupName);
  switch (label) {
    case Step::kStartUp:
      if (IsRuleOnLength(failure)) return "a command line longer than " + std::string(kLongestText);
      return reason;
    case Step::kMainPrompt:
      // MainPrompt locks the directory for the work list before it starts the interpreter. A
      // conflict therefore comes from the lock, not from the interpreter, and is reported under
      // the work list's name below.
      if (services_.comspec && !failure.conflict()) {
        return *services_.comspec +
               ": the command interpreter (COMSPEC) cannot be started: " + reason;
      }
      return std::string(kWorkListName) + ": " + reason;
    case Step::kReadWorkList:
    case Step::kCloseWorkList:
      return std::string(kWorkListName) + ": " + reason;
    case Step::kDeriveNames:
      if (IsRuleOnLength(failure)) {
        return menu_file + ": a name longer than " + std::string(kLongestText);
      }
      return menu_file + ": " + reason;
    case Step::kOpenMenuFile:
      return menu_file + ": " + reason;
    case Step::kMeasure:
    case Step::kWriteWorkFile:
    case Step::kCloseFiles:
      // The work file is asked about first, since these steps can fail on either file. The length
      // rule comes next, and what remains is put down to the menu file.
      if (ConcernsWorkFile(failure)) return state_.WorkName + ": " + reason;
      if (IsRuleOnLength(failure)) {
        // The line that is too long is the one being read.
        return menu_file + ": " + WithLine(lines_read + 1, LineTooLong());
      }
      return menu_file + ": " + reason;
    case Step::kEnd:
      // Run gives a RoutineFailure the label kEnd, whatever step was under way, and forgets the
      // formatted line only after the trap, so the line is still known here. It had already been
      // read, so lines_read is its number without adding 1.
      if (rewrite_.formatting() && IsRuleOnLength(failure)) {
        const FileRewrite::FormattedLine& line = *rewrite_.formatting();
        return menu_file + ": " +
               WithLine(lines_read, line.mode == rewrite::LineMode::kBlock
                                        ? SelectionTooLong(line.length, line.width)
                                        : TextTooLongForField(line.kind, line.length, line.width));
      }
      // A line was being formatted but its length was not the trouble, so the failure is put down
      // to the work file that receives the result.
      if (rewrite_.formatting()) return state_.WorkName + ": " + reason;
      return reason;
    case Step::kTrap:
      // The rewrite itself succeeded and only the replacing failed, so the user is told where the
      // new text can be found.
      return menu_file + ": not replaced: " + FirstBackupCause(failure) +
             "; the rewritten text is in " + state_.WorkName;
    default:
      return reason;
  }
}

}  // namespace zormel::run
