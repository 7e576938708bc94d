#pragma once

#include <exception>
#include <optional>

#include "dos/error_number.hpp"

namespace zormel::dos {

enum class FileOperation {
  kOpenForReading,
  kOpenForWriting,
  kRead,
  kWrite,
  kClose,
  kDelete,
  kRename
};

// The system's refusal behind a failure: its errno and what was asked of it.
struct SystemRefusal {
  int error;
  FileOperation operation;
};

// Another program in the way of a run: what it did, and who it is where that can be known (a
// process id for a run holding the directory, a user id for a backup's owner; -1 when unknown).
struct Conflict {
  enum class Kind { kDirectoryLocked, kChangedDuringRewrite, kForeignBackup };
  Kind kind;
  long long who = -1;
};

// The one way an operation fails: it throws this, carrying the error number that names the kind
// of failure and, when the system refused the operation, that refusal, so that a Linux user can
// be told the system's own words too. Which step it happened in is the run control's business,
// not the operation's.
class Failure : public std::exception {
 public:
  explicit Failure(ErrorNumber error_number) noexcept : error_number_(error_number) {}
  Failure(ErrorNumber error_number, SystemRefusal refusal) noexcept
      : error_number_(error_number), refusal_(refusal) {}
  Failure(ErrorNumber error_number, Conflict conflict) noexcept
      : error_number_(error_number), conflict_(conflict) {}

  ErrorNumber error_number() const noexcept { return error_number_; }
  // Empty for a failure by the program's own rules.
  const std::optional<SystemRefusal>& refusal() const noexcept { return refusal_; }
  // Set when another program stood in the way.
  const std::optional<Conflict>& conflict() const noexcept { return conflict_; }
  const char* what() const noexcept override { return ErrorText(error_number_); }

 private:
  ErrorNumber error_number_;
  std::optional<SystemRefusal> refusal_;
  std::optional<Conflict> conflict_;
};

}  // namespace zormel::dos
