#pragma once

#include <sys/types.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/text_ops.hpp"
#include "files/line_kinds.hpp"
#include "files/line_marks.hpp"
#include "files/plain_lines.hpp"
#include "files/read_ahead.hpp"
#include "files/unique_fd.hpp"

namespace zormel::files {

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
    if (data_[position_] == kEndOfText) ended_ = true;
    return ended_;
  }

  // The next line, without its line end and untrimmed; the text stays valid until the next
  // call of AtEndOfFile or ReadTextLine, which may fill the buffer anew. Error 62 at the end of the
  // text; error 5 for a line longer than 32,767 characters; the error of a failed read.
  std::string_view ReadTextLine() {
    if (!AtEndOfFile()) {
      // Most lines lie whole in the buffer, hold no NUL and end in CR LF, CR or LF before the
      // buffer's last byte: they are handed out as a part of the buffer, uncopied.
      const std::size_t start = position_;
      const std::size_t end = NextMark();
      if (end + 1 < filled_ && end - start <= static_cast<std::size_t>(dos::kMaxTextLength)) {
        if (data_[end] == kCarriageReturn) {
          position_ = end + (data_[end + 1] == kLineFeed ? 2 : 1);
          ++lines_read_;
          return {data_ + start, end - start};
        }
        if (data_[end] == kLineFeed) {
          position_ = end + 1;
          ++lines_read_;
          return {data_ + start, end - start};
        }
      }
    }
    const std::string_view line = ReadOddLine();
    ++lines_read_;
    return line;
  }

  // Passes over the plain lines from here on that lie whole in the buffer: each ends in CR LF
  // before the buffer's last byte, holds no NUL or Ctrl-Z and no more characters than a line may
  // have, and does not begin with one of `kinds`. Their bytes as they stand, line ends included,
  // valid as a line ReadTextLine gives; adds their number to `count`, not to the lines read (see
  // CountLinesRead). Stops at the first other line and at the buffer's end; the errors of
  // AtEndOfFile.
  std::string_view PassPlainLines(const LineKinds& kinds, int& count) {
    if (AtEndOfFile()) return {};
    const std::size_t begin = position_;
    files::PassPlainLines(data_, position_, filled_, kinds, count, [this] { return NextMark(); });
    return {data_ + begin, position_ - begin};
  }

  // Whether `line`, the line ReadTextLine gave last, stands in the file as it was given and
  // ended by CR LF: no NUL was dropped from it and it ended no other way.
  bool LastLineStandsWithCrLf(std::string_view line) const {
    // A line handed out uncopied is the buffer's own bytes; a copied one never lies in it.
    return position_ >= line.size() + 2 && line.data() == data_ + (position_ - line.size() - 2) &&
           data_[position_ - 2] == kCarriageReturn && data_[position_ - 1] == kLineFeed;
  }

  // After ReadTextLine raised error 5 for a line too long: passes over the rest of that line, so
  // that reading goes on with the next, and counts it as read. The error of a failed read.
  void PassOverlongLine();

  // How many lines ReadTextLine has handed out: the number of the line read last.
  int lines_read() const { return lines_read_; }

  // The file's next bytes, at most `count`, as one read gives them, for a caller that splits the
  // text into lines itself; never mixed with ReadTextLine. 0 at the file's end; the error of a
  // failed read.
  std::size_t ReadBytes(char* out, std::size_t count);
  // As ReadBytes, at `offset` in the file, for helpers that read ahead of such a caller; the
  // offset ReadBytes reads from stays as it is. Safe beside calls on other threads.
  std::size_t ReadBytesAt(char* out, std::size_t count, off_t offset) const;
  // Where the next ReadBytes reads from; -1 for a file without offsets.
  off_t BytesOffset() const;
  // Counts lines that such a caller took out of the bytes, or that were passed over, as
  // ReadTextLine counts its own.
  void CountLinesRead(int count) { lines_read_ += count; }

 private:
  static constexpr std::size_t kNoBlock = SIZE_MAX;

  // The position of the first marked byte (see LineMarks) at or after position_. The NUL kept
  // behind the filled part of the buffer stops the search at filled_ at the latest.
  std::size_t NextMark() {
    std::size_t block = position_ & ~(kMarkBlockSize - 1);
    std::uint64_t marks = block == marks_block_ ? marks_ : LineMarks(data_ + block);
    marks &= ~std::uint64_t{0} << (position_ - block);
    while (marks == 0) {
      block += kMarkBlockSize;
      marks = LineMarks(data_ + block);
    }
    marks_block_ = block;
    marks_ = marks;
    return block + static_cast<std::size_t>(std::countr_zero(marks));
  }

  // Every line the quick way leaves: a NUL in it, a CR at the buffer's end, a line across the
  // buffer's end, a Ctrl-Z, the file's end, an overlong line, a read past the end.
  std::string_view ReadOddLine();

  // Moves the part of the line that lies in the buffer into spill_, before the buffer is
  // filled anew or where a dropped byte splits the line.
  void Spill(std::size_t start, std::size_t end);

  // Makes at least one byte available unless the text has ended; false at the end.
  bool Fill() { return !ended_ && (position_ < filled_ || Refill()); }
  bool Refill();
  // Hands the reads of a regular file that fills whole buffers to a helper thread, so that the
  // next buffer is read while this one is looked at.
  void ReadAheadIfItPays();

  UniqueFd fd_;
  std::unique_ptr<char[]> storage_;
  // The buffer, aligned to a block, with room for the NUL behind its last byte and the rest of
  // that NUL's block.
  char* data_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  int lines_read_ = 0;
  // The marks of the block looked at last, those before position_ already taken.
  std::size_t marks_block_ = kNoBlock;
  std::uint64_t marks_ = 0;
  // The line read last, when it could not be handed out as a part of the buffer.
  std::string spill_;
  bool spilled_ = false;
  bool read_ahead_considered_ = false;
  // Declared last, so that its helper is stopped before the buffers and the file go.
  std::unique_ptr<ReadAhead> read_ahead_;
};

}  // namespace zormel::files
