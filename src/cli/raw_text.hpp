#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace zormel::cli {

// The bytes of a regular file from an offset on, exactly as they stand, to hold against the text a
// rewrite would write. Read a block at a time at their offsets, so that a reader of the same
// descriptor keeps its own place; what is skipped past a block is not read at all.
class RawText {
 public:
  RawText(int fd, off_t start);

  // Passes over the next `count` bytes unread.
  void Skip(std::size_t count);
  // Whether the next bytes are `bytes`; as many as match are passed over. The errors of a
  // failed read.
  bool Follows(std::string_view bytes);
  // Whether no byte is left. The errors of a failed read.
  bool AtEnd();

 private:
  bool Fill();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  off_t offset_ = 0;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace zormel::cli
