#include "screen/key_wait.hpp"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "dos/retry_on_interrupt.hpp"
#include "screen/terminal_guard.hpp"

namespace zormel::screen {

void WaitForOneKey(int fd) {
  try {
    // The guard gives the modes back also when a signal ends the program during the wait;
    // Ctrl+C is then one more key, as it was at this prompt on DOS.
    const TerminalGuard guard(fd, fd);
    // Keys typed before the report, or still on their way (a held key's repeats, the rest of an
    // escape sequence), must not end the wait before the report can be read: as on DOS, a short
    // moment lets them arrive, then they are all discarded.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::tcflush(fd, TCIFLUSH);
    char key;
    dos::RetryOnInterrupt([&] { return ::read(fd, &key, 1); });
  } catch (const std::system_error&) {
    // Not a terminal: there is no key to wait for.
  }
}

}  // namespace zormel::screen
