#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/line_marks.hpp"

namespace zormel::cli {

// A file read at any offset through a window of its bytes, by positioned reads: several windows
// walk one open file each at its own pace, and a walk may go back to bytes it passed. Memory
// stays at the window's size whatever the file's.
class FileWindow {
 public:
  // Large enough that a menu file's lines, 32,767 characters at the most, are nearly always
  // looked at whole.
  static constexpr std::size_t kDefaultSize = std::size_t{256} * 1024;

  // `what` names the file in the std::system_error of a failed read; `size`, a multiple of
  // 64, is the window's.
  FileWindow(int fd, std::string what, std::size_t size = kDefaultSize);

  // The most bytes it holds.
  std::size_t size() const { return size_; }

  // The bytes from `offset` on that the window holds: at least one, none only at or past the
  // file's end. The window moves to `offset` when it does not hold that byte.
  std::string_view At(std::uint64_t offset) {
    if (offset < start_ || offset - start_ >= filled_) Move(offset);
    const auto skipped = static_cast<std::size_t>(offset - start_);
    return {buffer_.get() + skipped, filled_ - skipped};
  }

  // As At, the window moved to `offset` unless it starts there: as many bytes from it as the
  // window holds, whatever it held before.
  std::string_view From(std::uint64_t offset) {
    if (offset != start_) Move(offset);
    return At(offset);
  }

  // Where the first CR, LF, NUL or Ctrl-Z lies in At(offset), or npos when it holds none. The
  // window marks those bytes once, 64 at a time, so that each line is found without a search.
  std::size_t FindLineMark(std::uint64_t offset) {
    if (At(offset).empty()) return std::string_view::npos;
    if (!marked_) MarkLines();
    const auto from = static_cast<std::size_t>(offset - start_);
    std::size_t block = from / kMarkBlockSize;
    std::uint64_t marks = marks_[block] & (~std::uint64_t{0} << (from % kMarkBlockSize));
    while (marks == 0) {
      if (++block == marked_blocks_) return std::string_view::npos;
      marks = marks_[block];
    }
    return block * kMarkBlockSize + static_cast<std::size_t>(std::countr_zero(marks)) - from;
  }

  // Whether the bytes [a, a + size) of this file equal [b, b + size) of the other's.
  bool SameBytes(std::uint64_t a, FileWindow& other, std::uint64_t b, std::uint64_t size);

 private:
  static constexpr std::size_t kMarkBlockSize = files::kMarkBlockSize;

  void Move(std::uint64_t offset);
  void MarkLines();

  int fd_;
  std::string what_;
  std::size_t size_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
  // One bit for each byte the window holds, made when first asked for after a move.
  std::vector<std::uint64_t> marks_;
  std::size_t marked_blocks_ = 0;
  bool marked_ = false;
};

}  // namespace zormel::cli
