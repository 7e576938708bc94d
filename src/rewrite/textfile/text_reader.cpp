#include "rewrite/textfile/text_reader.hpp"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "rewrite/textfile/errno_map.hpp"
#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite::textfile {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

// Every byte that needs a second look is 26 or below.
bool IsOrdinary(char c) { return static_cast<unsigned char>(c) > 26; }

// The end of the run of ordinary bytes that starts at `from`. Eight bytes at a time: in
// (word - 27 in every byte) & ~word & high bits, the lowest bit set marks the first byte below 27
// (bytes after it may be marked falsely by the borrow, never bytes before it).
std::size_t EndOfOrdinaryRun(const char* data, std::size_t from, std::size_t to) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (from + sizeof(std::uint64_t) <= to) {
    std::uint64_t word;
    std::memcpy(&word, data + from, sizeof word);
    const std::uint64_t marks = (word - kOnes * 27) & ~word & kHighBits;
    if (marks != 0) return from + static_cast<std::size_t>(std::countr_zero(marks) / 8);
    from += sizeof word;
  }
  while (from < to && IsOrdinary(data[from])) ++from;
  return from;
}

}  // namespace

TextReader::TextReader(UniqueFd fd)
    : fd_(std::move(fd)), buffer_(std::make_unique_for_overwrite<char[]>(kReadBufferSize)) {}

bool TextReader::Refill() {
  ssize_t count;
  do {
    count = ::read(fd_.get(), buffer_.get(), kReadBufferSize);
  } while (count < 0 && errno == EINTR);
  if (count < 0) throw SystemFailure(errno, FileOperation::kRead);
  position_ = 0;
  filled_ = static_cast<std::size_t>(count);
  if (filled_ == 0) ended_ = true;
  return !ended_;
}

void TextReader::Spill(std::size_t start, std::size_t end) {
  spill_.append(buffer_.get() + start, end - start);
  spilled_ = true;
}

std::string_view TextReader::ReadTextLine() {
  if (AtEndOfFile()) throw Failure(ErrorNumber::kInputPastEndOfFile);
  spill_.clear();
  spilled_ = false;
  // Most lines lie whole in the buffer and are handed out as a part of it, uncopied.
  const char* const data = buffer_.get();
  std::size_t start = position_;
  const auto line_until = [&](std::size_t end) -> std::string_view {
    if (!spilled_) return {data + start, end - start};
    Spill(start, end);
    return spill_;
  };
  for (;;) {
    position_ = EndOfOrdinaryRun(data, position_, filled_);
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
    const char c = data[position_++];
    switch (c) {
      case kEndOfText:
        ended_ = true;
        return line_until(end);
      case kLineFeed:
        return line_until(end);
      case kCarriageReturn:
        if (position_ < filled_) {
          if (data[position_] == kLineFeed) ++position_;
          return line_until(end);
        }
        // The CR ends the buffer; its LF, if there is one, comes with the next buffer.
        Spill(start, end);
        if (Refill() && data[position_] == kLineFeed) ++position_;
        return spill_;
      case '\0':
        Spill(start, end);
        start = position_;
        break;
      default:
        // Any other byte below 27 belongs to the text; the next run goes on from it.
        break;
    }
  }
}

}  // namespace zormel::rewrite::textfile
