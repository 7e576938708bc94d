#include "rewrite/textfile/text_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rewrite/textfile/errno_map.hpp"
#include "rewrite/textfile/failure.hpp"

namespace zormel::rewrite::textfile {

TextWriter::TextWriter(UniqueFd fd)
    : fd_(std::move(fd)), buffer_(std::make_unique_for_overwrite<char[]>(kWriteBufferSize)) {}

void TextWriter::WriteTextLine(std::initializer_list<std::string_view> parts) {
  std::size_t length = 2;
  for (const std::string_view part : parts) length += part.size();
  if (length > kWriteBufferSize - waiting_) {
    for (const std::string_view part : parts) Append(part);
    Append("\r\n");
    return;
  }
  // The whole line fits: no checks per part.
  char* out = buffer_.get() + waiting_;
  for (const std::string_view part : parts) {
    // An empty view may have no data at all, which memcpy must not be given.
    if (part.empty()) continue;
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  out[0] = '\r';
  out[1] = '\n';
  waiting_ += length;
}

void TextWriter::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (waiting_ == kWriteBufferSize) Flush();
    const std::size_t count = std::min(bytes.size(), kWriteBufferSize - waiting_);
    std::memcpy(buffer_.get() + waiting_, bytes.data(), count);
    waiting_ += count;
    bytes.remove_prefix(count);
  }
}

void TextWriter::Flush() {
  std::size_t written = 0;
  while (written < waiting_) {
    const ssize_t count = ::write(fd_.get(), buffer_.get() + written, waiting_ - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail(errno);
    // A write that takes nothing is a full disk, as a short write was to DOS.
    if (count == 0) Fail(ENOSPC);
    written += static_cast<std::size_t>(count);
  }
  // Start writing back what went out, so that the disk works while the next buffer is made and
  // the fsync at the end has little left to wait for. A hint only: its result does not matter.
  ::sync_file_range(fd_.get(), static_cast<off_t>(flushed_), static_cast<off_t>(waiting_),
                    SYNC_FILE_RANGE_WRITE);
  flushed_ += waiting_;
  waiting_ = 0;
}

void TextWriter::Close() {
  Flush();
  // Devices such as /dev/full cannot be synced; that is no failure of the text.
  if (::fsync(fd_.get()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    Fail(errno);
  }
  if (::close(fd_.Release()) != 0 && errno != EINTR) {
    throw SystemFailure(errno, FileOperation::kClose);
  }
}

void TextWriter::Fail(int error) {
  fd_.Reset();
  waiting_ = 0;
  throw SystemFailure(error, FileOperation::kWrite);
}

}  // namespace zormel::rewrite::textfile
