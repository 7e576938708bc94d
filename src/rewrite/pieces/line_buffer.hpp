#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "files/short_copy.hpp"
#include "files/text_writer.hpp"

namespace zormel::rewrite::pieces {

// Lines made in memory the way the work file's writer makes them, each ended by CR LF, to be
// written to the work file later.
class LineBuffer {
 public:
  // One line of `length` bytes made by make(out), then CR LF; `make` may write up to
  // files::kLineSlack bytes behind the line.
  template <typename Make>
  void WriteLine(std::size_t length, Make&& make) {
    char* const out = Room(length);
    make(out);
    out[length] = '\r';
    out[length + 1] = '\n';
    size_ += length + 2;
  }

  // A copied line, then CR LF.
  void WriteTextLine(std::string_view line) {
    WriteLine(line.size(), [line](char* out) { files::CopyShort(out, line.data(), line.size()); });
  }

  // Lines made already, their line ends included.
  void WriteLines(std::string_view lines) {
    std::memcpy(Room(lines.size()), lines.data(), lines.size());
    size_ += lines.size();
  }

  std::string_view text() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }
  void Clear() { size_ = 0; }

  // Room for `bytes` in all, taken now. Its pages cost memory only once lines are made in them.
  void Reserve(std::size_t bytes) {
    if (capacity_ < bytes) MoveTo(bytes);
  }

 private:
  char* Room(std::size_t length) {
    const std::size_t needed = size_ + length + 2 + files::kLineSlack;
    if (capacity_ < needed) MoveTo(std::max(needed, capacity_ + capacity_ / 2));
    return bytes_.get() + size_;
  }

  void MoveTo(std::size_t capacity) {
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(larger.get(), bytes_.get(), size_);
    bytes_ = std::move(larger);
    capacity_ = capacity;
  }

  // Not cleared when taken: only what is made is ever read.
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zormel::rewrite::pieces
