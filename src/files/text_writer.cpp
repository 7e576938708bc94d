#include "files/text_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "dos/errno_map.hpp"
#include "dos/failure.hpp"
#include "dos/retry_on_interrupt.hpp"

namespace zormel::files {
namespace {

using dos::FileOperation;
using dos::RetryOnInterrupt;
using dos::SystemFailure;

// The write-back helper is told of the written bytes in steps of this size: large enough that
// its syncs are few, small enough that the last one leaves the fsync little to do.
constexpr std::size_t kWriteBackStep = std::size_t{4} * 1024 * 1024;

// Devices such as /dev/full cannot be synced; that is no failure of the text.
bool IsSyncRefusedByTheDevice(int error) {
  return error == EINVAL || error == EROFS || error == ENOTSUP || error == ESPIPE;
}

// The helper for a file that has pages to write back, a regular one; none where its thread
// cannot start: the pages then wait for the fsync at the close, as in a small file.
std::unique_ptr<WriteBack> StartWriteBack(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  try {
    return std::make_unique<WriteBack>(fd);
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace

TextWriter::TextWriter(UniqueFd fd, Durability durability)
    : fd_(std::move(fd)),
      durability_(durability),
      buffer_(std::make_unique_for_overwrite<char[]>(kWriteBufferSize + kLineSlack)) {}

void TextWriter::WriteAcrossBuffers(std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) Append(part);
  Append("\r\n");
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
    const ssize_t count = RetryOnInterrupt(
        [&] { return ::write(fd_.get(), buffer_.get() + written, waiting_ - written); });
    if (count < 0) Fail(errno);
    // A write that takes nothing is a full disk, as a short write was to DOS.
    if (count == 0) Fail(ENOSPC);
    written += static_cast<std::size_t>(count);
  }
  flushed_ += waiting_;
  waiting_ = 0;
  if (durability_ == Durability::kDurable && flushed_ - handed_to_write_back_ >= kWriteBackStep) {
    WriteBackEarly();
  }
}

void TextWriter::WriteBackEarly() {
  handed_to_write_back_ = flushed_;
  if (!write_back_) write_back_ = StartWriteBack(fd_.get());
  if (write_back_) write_back_->Written(static_cast<off_t>(flushed_));
}

void TextWriter::Close() { SyncAndClose(HandOver(), durability_); }

UniqueFd TextWriter::HandOver() {
  Flush();
  if (write_back_) {
    const int error = write_back_->Finish();
    if (error != 0 && !IsSyncRefusedByTheDevice(error)) Fail(error);
  }
  return std::move(fd_);
}

void SyncAndClose(UniqueFd fd, Durability durability) {
  if (durability == Durability::kDurable && ::fsync(fd.get()) != 0 &&
      !IsSyncRefusedByTheDevice(errno)) {
    throw SystemFailure(errno, FileOperation::kWrite);
  }
  // Linux frees the descriptor even when close fails with EINTR, so it is not closed again (its
  // number may be another file's by then); the bytes went out before, synced when durable, so
  // an interrupted close counts as done.
  if (::close(fd.Release()) != 0 && errno != EINTR) {
    throw SystemFailure(errno, FileOperation::kClose);
  }
}

void TextWriter::Fail(int error) {
  if (write_back_) write_back_->Finish();
  fd_.Reset();
  waiting_ = 0;
  throw SystemFailure(error, FileOperation::kWrite);
}

}  // namespace zormel::files
