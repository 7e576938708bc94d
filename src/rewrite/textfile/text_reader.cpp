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
constexpr char kEndOfText = 26;  // Ctrl-Z

// Every byte that needs a second look is 26 or below; the rest are copied in runs.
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
  if (count < 0) throw Failure(ErrorForErrno(errno, FileOperation::kRead));
  position_ = 0;
  filled_ = static_cast<std::size_t>(count);
  if (filled_ == 0) ended_ = true;
  return !ended_;
}

bool TextReader::AtEndOfFile() {
  if (!Fill()) return true;
  if (buffer_[position_] == kEndOfText) ended_ = true;
  return ended_;
}

void TextReader::ReadTextLine(std::string& line) {
  if (AtEndOfFile()) throw Failure(ErrorNumber::kInputPastEndOfFile);
  line.clear();
  while (Fill()) {
    const char* const data = buffer_.get();
    const std::size_t run_end = EndOfOrdinaryRun(data, position_, filled_);
    if (line.size() + (run_end - position_) > static_cast<std::size_t>(kMaxTextLength)) {
      throw Failure(ErrorNumber::kIllegalFunctionCall);
    }
    line.append(data + position_, run_end - position_);
    position_ = run_end;
    if (position_ == filled_) continue;

    const char c = data[position_];
    if (c == kEndOfText) {
      ended_ = true;
      return;
    }
    ++position_;
    if (c == kLineFeed) return;
    if (c == kCarriageReturn) {
      if (Fill() && buffer_[position_] == kLineFeed) ++position_;
      return;
    }
    if (c == '\0') continue;
    if (line.size() == static_cast<std::size_t>(kMaxTextLength)) {
      throw Failure(ErrorNumber::kIllegalFunctionCall);
    }
    line.push_back(c);
  }
}

}  // namespace zormel::rewrite::textfile
