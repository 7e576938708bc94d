#include "cli/file_window.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dos/retry_on_interrupt.hpp"

namespace zormel::cli {
namespace {

// Large enough that a menu file's lines, 32,767 characters at the most, are nearly always
// looked at whole.
constexpr std::size_t kWindowSize = std::size_t{256} * 1024;

}  // namespace

FileWindow::FileWindow(int fd, std::string what)
    : fd_(fd),
      what_(std::move(what)),
      buffer_(std::make_unique_for_overwrite<char[]>(kWindowSize)) {}

void FileWindow::Move(std::uint64_t offset) {
  const ssize_t count = dos::RetryOnInterrupt(
      [&] { return ::pread(fd_, buffer_.get(), kWindowSize, static_cast<off_t>(offset)); });
  if (count < 0) throw std::system_error(errno, std::generic_category(), what_);
  start_ = offset;
  filled_ = static_cast<std::size_t>(count);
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
