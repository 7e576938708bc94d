#pragma once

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

// The one place where the system's refusals (errno) are sorted into the program's error numbers,
// as the DOS runtime sorted its own: the same refusal means different things to different
// operations (a missing file is error 53 to a read but error 76, path not found, to a create).
ErrorNumber ErrorForErrno(int error, FileOperation operation) noexcept;

}  // namespace zormel::rewrite::textfile
