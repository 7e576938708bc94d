#include "files/same_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "dos/retry_on_interrupt.hpp"

namespace zormel::files {
namespace {

using dos::RetryOnInterrupt;

constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

// Fills the block from the file's next bytes: their count, short only at the file's end; -1 when
// a read fails.
ssize_t ReadFull(int fd, char* block) {
  std::size_t filled = 0;
  while (filled < kBlockSize) {
    const ssize_t count =
        RetryOnInterrupt([&] { return ::read(fd, block + filled, kBlockSize - filled); });
    if (count < 0) return -1;
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return static_cast<ssize_t>(filled);
}

}  // namespace

bool SameBytes(int one, int other) {
  struct stat one_status {
  }, other_status{};
  if (::fstat(one, &one_status) != 0 || ::fstat(other, &other_status) != 0) return false;
  // Most rewrites change a file's length; those cost no read at all.
  if (one_status.st_size != other_status.st_size) return false;
  ::posix_fadvise(one, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(other, 0, 0, POSIX_FADV_SEQUENTIAL);
  const auto blocks = std::make_unique_for_overwrite<char[]>(2 * kBlockSize);
  char* const one_block = blocks.get();
  char* const other_block = blocks.get() + kBlockSize;
  for (;;) {
    const ssize_t count = ReadFull(one, one_block);
    if (count < 0 || ReadFull(other, other_block) != count) return false;
    if (std::memcmp(one_block, other_block, static_cast<std::size_t>(count)) != 0) return false;
    if (count == 0) return true;
  }
}

}  // namespace zormel::files
