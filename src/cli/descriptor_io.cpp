#include "cli/descriptor_io.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include "dos/retry_on_interrupt.hpp"

namespace zormel::cli {
namespace {

[[noreturn]] void Refused(std::string_view what) {
  throw std::system_error(errno, std::generic_category(), std::string(what));
}

// Up to `size` bytes into `data`; fewer only at the file's end, 0 there.
std::size_t ReadBlock(int fd, char* data, std::size_t size, std::string_view what) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t count =
        dos::RetryOnInterrupt([&] { return ::read(fd, data + filled, size - filled); });
    if (count < 0) Refused(what);
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return filled;
}

}  // namespace

void WriteAll(int fd, std::string_view bytes, std::string_view what) {
  while (!bytes.empty()) {
    const ssize_t count =
        dos::RetryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (count < 0) Refused(what);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void CopyAll(int from, std::string_view from_what, int to, std::string_view to_what) {
  std::array<char, kBlockSize> block;
  while (const std::size_t count = ReadBlock(from, block.data(), block.size(), from_what)) {
    WriteAll(to, {block.data(), count}, to_what);
  }
}

void WriteToStandardOutput(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes, "write error");
}

}  // namespace zormel::cli
