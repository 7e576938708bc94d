#pragma once

#include <cerrno>

namespace zormel::dos {

// Makes a system call again for as long as a signal interrupts it, and gives its last result: a
// call that fails with EINTR was stopped before it did anything. `call` returns -1 and sets errno
// on failure, as the system calls do. Async-signal-safe when `call` is.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace zormel::dos
