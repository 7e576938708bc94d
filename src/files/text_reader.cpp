#include "files/text_reader.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "dos/errno_map.hpp"
#include "dos/failure.hpp"
#include "dos/retry_on_interrupt.hpp"

namespace zormel::files {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using dos::FileOperation;
using dos::kMaxTextLength;
using dos::RetryOnInterrupt;
using dos::SystemFailure;

constexpr std::size_t kStorageSize = kReadBufferSize + 2 * kMarkBlockSize;

char* BlockAligned(char* storage) {
  const auto address = reinterpret_cast<std::uintptr_t>(storage);
  return storage + (-address & (kMarkBlockSize - 1));
}

}  // namespace

TextReader::TextReader(UniqueFd fd)
    : fd_(std::move(fd)),
      storage_(std::make_unique_for_overwrite<char[]>(kStorageSize)),
      data_(BlockAligned(storage_.get())) {}

bool TextReader::Refill() {
  ssize_t count;
  if (read_ahead_) {
    count = read_ahead_->Take(data_);
  } else {
    count = RetryOnInterrupt([&] { return ::read(fd_.get(), data_, kReadBufferSize); });
  }
  if (count < 0) throw SystemFailure(errno, FileOperation::kRead);
  position_ = 0;
  filled_ = static_cast<std::size_t>(count);
  // The NUL that stops every search at filled_, and the rest of its block cleared, so that no
  // byte a block look reads is left over from an earlier fill.
  const std::size_t end_of_block = (filled_ | (kMarkBlockSize - 1)) + 1;
  std::memset(data_ + filled_, 0, end_of_block - filled_);
  marks_block_ = kNoBlock;
  if (filled_ == 0) ended_ = true;
  if (filled_ == kReadBufferSize && !read_ahead_considered_) ReadAheadIfItPays();
  return !ended_;
}

std::size_t TextReader::ReadBytes(char* out, std::size_t count) {
  const ssize_t result = RetryOnInterrupt([&] { return ::read(fd_.get(), out, count); });
  if (result < 0) throw SystemFailure(errno, FileOperation::kRead);
  return static_cast<std::size_t>(result);
}

std::size_t TextReader::ReadBytesAt(char* out, std::size_t count, off_t offset) const {
  const ssize_t result = RetryOnInterrupt([&] { return ::pread(fd_.get(), out, count, offset); });
  if (result < 0) throw SystemFailure(errno, FileOperation::kRead);
  return static_cast<std::size_t>(result);
}

off_t TextReader::BytesOffset() const { return ::lseek(fd_.get(), 0, SEEK_CUR); }

void TextReader::ReadAheadIfItPays() {
  read_ahead_considered_ = true;
  // Only a regular file: its reads never wait on another program, so the helper always comes
  // to an end when it is stopped.
  struct stat status {};
  if (::fstat(fd_.get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  try {
    read_ahead_ =
        std::make_unique<ReadAhead>(fd_.get(), kReadBufferSize, kStorageSize, BlockAligned);
  } catch (const std::system_error&) {
    // No helper could start: the reader reads for itself, as for a small file.
  }
}

void TextReader::Spill(std::size_t start, std::size_t end) {
  spill_.append(data_ + start, end - start);
  spilled_ = true;
}

std::string_view TextReader::ReadOddLine() {
  if (AtEndOfFile()) throw Failure(ErrorNumber::kInputPastEndOfFile);
  spill_.clear();
  spilled_ = false;
  std::size_t start = position_;
  const auto line_until = [&](std::size_t end) -> std::string_view {
    if (!spilled_) return {data_ + start, end - start};
    Spill(start, end);
    return spill_;
  };
  for (;;) {
    position_ = NextMark();
    if (spill_.size() + (position_ - start) > static_cast<std::size_t>(kMaxTextLength)) {
      throw Failure(ErrorNumber::kIllegalFunctionCall);
    }
    if (position_ == filled_) {
      Spill(start, position_);
      if (!Refill()) return spill_;  // the file's end ends the last line
      start = 0;
      continue;
    }
    const std::size_t end = position_;
    switch (data_[position_++]) {
      case kEndOfText:
        ended_ = true;
        return line_until(end);
      case kLineFeed:
        return line_until(end);
      case kCarriageReturn:
        if (position_ < filled_) {
          if (data_[position_] == kLineFeed) ++position_;
          return line_until(end);
        }
        // The CR ends the buffer; its LF, if there is one, comes with the next buffer.
        Spill(start, end);
        if (Refill() && data_[position_] == kLineFeed) ++position_;
        return spill_;
      default:
        // A NUL: dropped, the line goes on behind it.
        Spill(start, end);
        start = position_;
        break;
    }
  }
}

void TextReader::PassOverlongLine() {
  ++lines_read_;
  // ReadTextLine stopped at the first marked byte behind the allowed length, or at the buffer's
  // end; the line ends where ReadOddLine would have ended it.
  while (Fill()) {
    position_ = NextMark();
    if (position_ == filled_) {
      Refill();
      continue;
    }
    switch (data_[position_++]) {
      case kEndOfText:
        ended_ = true;
        return;
      case kLineFeed:
        return;
      case kCarriageReturn:
        if (Fill() && data_[position_] == kLineFeed) ++position_;
        return;
      default:  // a NUL
        break;
    }
  }
}

}  // namespace zormel::files
