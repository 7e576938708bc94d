#pragma once

#include "dos/error_number.hpp"
#include "dos/failure.hpp"

namespace zormel::dos {

// The one place where the system's refusals (errno) are sorted into the program's error numbers,
// as the DOS runtime sorted its own: the same refusal means different things to different
// operations (a missing file is error 53 to a read but error 76, path not found, to a create).
ErrorNumber ErrorForErrno(int error, FileOperation operation) noexcept;

// The failure a refusal of the system raises: its error number, with the errno kept.
inline Failure SystemFailure(int error, FileOperation operation) noexcept {
  return Failure(ErrorForErrno(error, operation), SystemRefusal{error, operation});
}

}  // namespace zormel::dos
