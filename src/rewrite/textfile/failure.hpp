#pragma once

#include <exception>

#include "rewrite/textfile/error_number.hpp"

namespace zormel::rewrite::textfile {

// The one way an operation fails: it throws this, carrying the error number that names the kind
// of failure. Which step it happened in is the run control's business, not the operation's.
class Failure : public std::exception {
 public:
  explicit Failure(ErrorNumber error_number) noexcept : error_number_(error_number) {}

  ErrorNumber error_number() const noexcept { return error_number_; }
  const char* what() const noexcept override { return ErrorText(error_number_); }

 private:
  ErrorNumber error_number_;
};

}  // namespace zormel::rewrite::textfile
