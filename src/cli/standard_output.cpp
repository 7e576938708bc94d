/*
 * Sends bytes to standard output with bare write calls, going on after a signal or a partial
 * write, and copies an open descriptor there through a 64 KiB buffer. The copy starts at the
 * descriptor's current offset and ends when a read returns 0.
 */
#include "cli/standard_output.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace zormel::cli {

void WriteToStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw std::system_error(errno, std::generic_category(), "write error");
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void CopyToStandardOutput(int fd) {
  std::array<char, 64 * 1024> block;
  for (;;) {
    const ssize_t count = ::read(fd, block.data(), block.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw std::system_error(errno, std::generic_category(), "read error");
    if (count == 0) return;
    WriteToStandardOutput({block.data(), static_cast<std::size_t>(count)});
  }
}

}  // namespace zormel::cli
