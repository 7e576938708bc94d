/*
 * Matches a file's bytes against expected text through one buffer. Follows and AtEnd both get
 * their bytes from Fill, which reads only once position_ has reached filled_. offset_ is where the
 * next block starts, not the current byte.
 */
#include "cli/raw_text.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/errno_map.hpp"
#include "dos/retry_on_interrupt.hpp"
#include "files/text_reader.hpp"

namespace zormel::cli {

using files::kReadBufferSize;

RawText::RawText(int fd, off_t start)
    : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kReadBufferSize)), offset_(start) {}

bool RawText::Fill() {
  if (position_ < filled_) return true;
  const ssize_t count =
      dos::RetryOnInterrupt([&] { return ::pread(fd_, buffer_.get(), kReadBufferSize, offset_); });
  if (count < 0) {
    throw dos::SystemFailure(errno, dos::FileOperation::kRead);
  }
  offset_ += count;
  position_ = 0;
  filled_ = static_cast<std::size_t>(count);
  return filled_ > 0;
}

void RawText::Skip(std::size_t count) {
  if (count <= filled_ - position_) {
    position_ += count;
    return;
  }
  // Buffered bytes were counted in offset_ when read, so only the excess is added: with 10 left,
  // Skip(25) adds 15.
  offset_ += static_cast<off_t>(count - (filled_ - position_));
  position_ = filled_ = 0;
}

bool RawText::Follows(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!Fill()) return false;
    const std::size_t n = std::min(bytes.size(), filled_ - position_);
    // On a mismatch, chunks that matched before this one stay consumed.
    if (std::memcmp(buffer_.get() + position_, bytes.data(), n) != 0) return false;
    position_ += n;
    bytes.remove_prefix(n);
  }
  return true;
}

bool RawText::AtEnd() { return !Fill(); }

}  // namespace zormel::cli
