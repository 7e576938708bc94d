#include "screen/key_wait.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace zormel::screen {

void WaitForOneKey(int fd) {
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &raw);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::tcflush(fd, TCIFLUSH);
  char key;
  while (::read(fd, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(fd, TCSANOW, &saved);
}

}  // namespace zormel::screen
