#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "rewrite/textfile/short_copy.hpp"
#include "rewrite/textfile/text_writer.hpp"

namespace zormel::rewrite::pieces {

// Lines made in memory the way the work file's writer makes them, each ended by CR LF, to be
// written to the work file later.
class LineBuffer {
 public:
  // One line of `length` bytes made by make(out), then CR LF; `make` may write up to
  // textfile::kLineSlack bytes behind the line.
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
    char* const out = Room(line.size());
    textfile::CopyShort(out, line.data(), line.size());
    out[line.size()] = '\r';
    out[line.size() + 1] = '\n';
    size_ += line.size() + 2;
  }

  std::string_view text() const { return {bytes_.data(), size_}; }
  std::size_t size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  char* Room(std::size_t length) {
    const std::size_t needed = size_ + length + 2 + textfile::kLineSlack;
    if (bytes_.size() < needed) bytes_.resize(std::max(needed, 2 * bytes_.size()));
    return bytes_.data() + size_;
  }

  std::vector<char> bytes_;
  std::size_t size_ = 0;
};

}  // namespace zormel::rewrite::pieces
