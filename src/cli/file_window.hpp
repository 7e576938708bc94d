#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zormel::cli {

// A file read at any offset through a window of its bytes, by positioned reads: several windows
// walk one open file each at its own pace, and a walk may go back to bytes it passed. Memory
// stays at the window's size whatever the file's.
class FileWindow {
 public:
  // `what` names the file in the std::system_error of a failed read.
  FileWindow(int fd, std::string what);

  // The bytes from `offset` on that the window holds: at least one, none only at or past the
  // file's end. The window moves to `offset` when it does not hold that byte.
  std::string_view At(std::uint64_t offset) {
    if (offset < start_ || offset - start_ >= filled_) Move(offset);
    const auto skipped = static_cast<std::size_t>(offset - start_);
    return {buffer_.get() + skipped, filled_ - skipped};
  }

  // Whether the bytes [a, a + size) of this file equal [b, b + size) of the other's.
  bool SameBytes(std::uint64_t a, FileWindow& other, std::uint64_t b, std::uint64_t size);

 private:
  void Move(std::uint64_t offset);

  int fd_;
  std::string what_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace zormel::cli
