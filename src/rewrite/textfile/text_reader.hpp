#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
  bool AtEndOfFile() {
    if (!Fill()) return true;
    if (buffer_[position_] == kEndOfText) ended_ = true;
    return ended_;
  }

  // The next line, without its line end and untrimmed; the text stays valid until the next
  // call of AtEndOfFile or ReadTextLine, which may fill the buffer anew. Error 62 at the end of the
  // text; error 5 for a line longer than 32,767 characters; the error of a failed read.
  std::string_view ReadTextLine();

 private:
  static constexpr char kEndOfText = 26;  // Ctrl-Z

  // Moves the part of the line that lies in the buffer into spill_, before the buffer is
  // filled anew or where a dropped byte splits the line.
  void Spill(std::size_t start, std::size_t end);

  // Makes at least one byte available unless the text has ended; false at the end.
  bool Fill() { return !ended_ && (position_ < filled_ || Refill()); }
  bool Refill();

  UniqueFd fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  // The line read last, when it could not be handed out as a part of the buffer.
  std::string spill_;
  bool spilled_ = false;
};

}  // namespace zormel::rewrite::textfile
