#include "cli/file_window.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dos/retry_on_interrupt.hpp"

namespace zormel::cli {
namespace {

// The marks load the window's blocks aligned, as operator new aligns the buffer.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);

}  // namespace

FileWindow::FileWindow(int fd, std::string what, std::size_t size)
    : fd_(fd),
      what_(std::move(what)),
      size_(size),
      buffer_(std::make_unique_for_overwrite<char[]>(size)),
      marks_(size / kMarkBlockSize) {}

void FileWindow::Move(std::uint64_t offset) {
  const ssize_t count = dos::RetryOnInterrupt(
      [&] { return ::pread(fd_, buffer_.get(), size_, static_cast<off_t>(offset)); });
  if (count < 0) throw std::system_error(errno, std::generic_category(), what_);
  start_ = offset;
  filled_ = static_cast<std::size_t>(count);
  marked_ = false;
}

void FileWindow::MarkLines() {
  const std::size_t tail = filled_ % kMarkBlockSize;
  // The bytes behind the last one read are none of the file's: they are set, so that the last
  // block is looked at whole, and their marks dropped.
  if (tail != 0) std::memset(buffer_.get() + filled_, 0, kMarkBlockSize - tail);
  marked_blocks_ = (filled_ + kMarkBlockSize - 1) / kMarkBlockSize;
  for (std::size_t block = 0; block < marked_blocks_; ++block) {
    marks_[block] = files::LineMarks(buffer_.get() + block * kMarkBlockSize);
  }
  if (tail != 0) marks_[marked_blocks_ - 1] &= (std::uint64_t{1} << tail) - 1;
  marked_ = true;
}

bool FileWindow::SameBytes(std::uint64_t a, FileWindow& other, std::uint64_t b,
                           std::uint64_t size) {
  while (size > 0) {
    const std::string_view mine = At(a);
    const std::string_view theirs = other.At(b);
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>({size, mine.size(), theirs.size()}));
    if (count == 0 || std::memcmp(mine.data(), theirs.data(), count) != 0) return false;
    a += count;
    b += count;
    size -= count;
  }
  return true;
}

}  // namespace zormel::cli
