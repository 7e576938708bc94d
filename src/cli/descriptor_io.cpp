#include "cli/descriptor_io.hpp"

#include <sys/sendfile.h>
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

// Copies as much as the kernel copies without the bytes coming through this program (between
// regular files, or from one to a pipe or terminal), moving both offsets as reading and writing
// would. Stops at the end of `from`, or at the first refusal, which the copy through a block then
// meets again and names by its side.
void CopyInTheKernel(int from, int to) {
  constexpr std::size_t kMost = std::size_t{1} << 30;
  // copy_file_range first: between two regular files, which may even come to share blocks.
  bool file_to_file = true;
  for (;;) {
    const ssize_t count = dos::RetryOnInterrupt([&] {
      return file_to_file ? ::copy_file_range(from, nullptr, to, nullptr, kMost, 0)
                          : ::sendfile(to, from, nullptr, kMost);
    });
    if (count > 0) continue;
    if (count == 0 || !file_to_file) return;
    file_to_file = false;
  }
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
  CopyInTheKernel(from, to);
  std::array<char, kBlockSize> block;
  while (const std::size_t count = ReadBlock(from, block.data(), block.size(), from_what)) {
    WriteAll(to, {block.data(), count}, to_what);
  }
}

void WriteToStandardOutput(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes, "write error");
}

}  // namespace zormel::cli
