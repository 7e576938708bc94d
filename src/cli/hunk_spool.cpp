#include "cli/hunk_spool.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "cli/descriptor_io.hpp"
#include "dos/retry_on_interrupt.hpp"

namespace zormel::cli {
namespace {

[[noreturn]] void Refused(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

HunkSpool::HunkSpool(int spool_fd, std::string what)
    : spool_fd_(spool_fd),
      what_(std::move(what)),
      memory_(std::make_unique_for_overwrite<char[]>(kMemoryLimit)) {}

void HunkSpool::Spill(std::string_view bytes) {
  for (std::string_view part : {std::string_view(memory_.get(), held_), bytes}) {
    while (!part.empty()) {
      const ssize_t count = dos::RetryOnInterrupt([&] {
        return ::pwrite(spool_fd_, part.data(), part.size(), static_cast<off_t>(spooled_));
      });
      if (count < 0) Refused(what_);
      spooled_ += static_cast<std::uint64_t>(count);
      part.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  held_ = 0;
}

void HunkSpool::MoveTo(std::string& buffer, int fd, std::string_view what) {
  // A large hunk goes out from where it lies, not copied into the buffer first.
  if (spooled_ == 0 && held_ < kBlockSize) {
    buffer.append(memory_.get(), held_);
    held_ = 0;
    return;
  }
  WriteAll(fd, buffer, what);
  buffer.clear();
  std::array<char, kBlockSize> block;
  for (std::uint64_t offset = 0; offset < spooled_;) {
    const std::size_t wanted = std::min<std::uint64_t>(block.size(), spooled_ - offset);
    const ssize_t count = dos::RetryOnInterrupt(
        [&] { return ::pread(spool_fd_, block.data(), wanted, static_cast<off_t>(offset)); });
    // Shorter than written: cut by someone else.
    if (count == 0) errno = EIO;
    if (count <= 0) Refused(what_);
    WriteAll(fd, {block.data(), static_cast<std::size_t>(count)}, what);
    offset += static_cast<std::uint64_t>(count);
  }
  WriteAll(fd, {memory_.get(), held_}, what);
  held_ = 0;
  if (spooled_ == 0) return;
  spooled_ = 0;
  // The disk space goes back at once, not only at the end of the diff.
  if (::ftruncate(spool_fd_, 0) != 0) Refused(what_);
}

}  // namespace zormel::cli
