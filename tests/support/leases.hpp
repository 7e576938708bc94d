#pragma once

#include <fcntl.h>

#include "files/unique_fd.hpp"

namespace zormel::testing {

// Whether this process may take a lease on the file at all (its owner or allowed to, on a file
// system with leases); where it may not, the program cannot tell who writes the file.
inline bool LeasesGiven(const char* file) {
  const files::UniqueFd fd(::open(file, O_RDONLY | O_CLOEXEC));
  return fd.get() >= 0 && ::fcntl(fd.get(), F_SETLEASE, F_RDLCK) == 0;
}

}  // namespace zormel::testing
