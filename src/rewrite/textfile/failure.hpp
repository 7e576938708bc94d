#pragma once

#include <exception>
#include <optional>

#include "rewrite/textfile/error_number.hpp"

namespace zormel::rewrite::textfile {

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

// The one way an operation fails: it throws this, carrying the error number that names the kind
// of failure and, when the system refused the operation, that refusal, so that a Linux user can
// be told the system's own words too. Which step it happened in is the run control's business,
// not the operation's.
class Failure : public std::exception {
 public:
  explicit Failure(ErrorNumber error_number) noexcept : error_number_(error_number) {}
  Failure(ErrorNumber error_number, SystemRefusal refusal) noexcept
      : error_number_(error_number), refusal_(refusal) {}

  ErrorNumber error_number() const noexcept { return error_number_; }
  // Empty for a failure by the program's own rules.
  const std::optional<SystemRefusal>& refusal() const noexcept { return refusal_; }
  const char* what() const noexcept override { return ErrorText(error_number_); }

 private:
  ErrorNumber error_number_;
  std::optional<SystemRefusal> refusal_;
};

}  // namespace zormel::rewrite::textfile
