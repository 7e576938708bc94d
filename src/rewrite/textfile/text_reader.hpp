#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "rewrite/textfile/unique_fd.hpp"

namespace zormel::rewrite::textfile {

inline constexpr std::size_t kReadBufferSize = std::size_t{256} * 1024;

// Reads a DOS text file line by line. A line ends at CR, CR LF or LF alone (Linux text files);
// a Ctrl-Z or the file's end ends the text; byte 0 is dropped and never part of a line.
class TextReader {
 public:
  explicit TextReader(UniqueFd fd);

  // True when no further character can be read: the file's end, or a Ctrl-Z next.
  // Raises the error of a failed read (57 and the disk failures).
  bool AtEndOfFile();

  // The next line into `line`, without its line end and untrimmed. Error 62 at the end of the
  // text; error 5 for a line longer than 32,767 characters; the error of a failed read.
  void ReadTextLine(std::string& line);

 private:
  // Makes at least one byte available unless the text has ended; false at the end.
  bool Fill() { return !ended_ && (position_ < filled_ || Refill()); }
  bool Refill();

  UniqueFd fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace zormel::rewrite::textfile
