#include "rewrite/textfile/text_reader.hpp"

#include <unistd.h>

#include <cerrno>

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

}  // namespace

TextReader::TextReader(UniqueFd fd)
    : fd_(std::move(fd)), buffer_(std::make_unique_for_overwrite<char[]>(kReadBufferSize)) {}

bool TextReader::Fill() {
  if (ended_) return false;
  if (position_ < filled_) return true;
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
    std::size_t run_end = position_;
    while (run_end < filled_ && IsOrdinary(data[run_end])) ++run_end;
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
