#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "dos/failure.hpp"
#include "files/short_copy.hpp"
#include "files/unique_fd.hpp"
#include "files/write_back.hpp"

namespace zormel::files {

inline constexpr std::size_t kWriteBufferSize = std::size_t{256} * 1024;
// How far a line made by WriteLine may be written past its end.
inline constexpr std::size_t kLineSlack = 16;

// Whether closing a written file waits until it is on the disk.
enum class Durability {
  kDurable,
  // A copy that is thrown away at the end of the run: a crash may take it, nothing is lost.
  kThrowaway,
};

// Writes a DOS text file line by line through a buffer of kWriteBufferSize bytes, which goes to
// the file when the first byte behind it is put in. When writing the buffer fails the file is
// closed at once; it keeps what reached the disk before.
class TextWriter {
 public:
  explicit TextWriter(UniqueFd fd, Durability durability = Durability::kDurable);

  // The parts, one after the other, then CR LF. Error 61 when the disk is full, else the error of
  // the failed write (57, 70, 75 ...). After a failure the writer is closed.
  void WriteTextLine(std::initializer_list<std::string_view> parts) {
    std::size_t length = 2;
    for (const std::string_view part : parts) length += part.size();
    if (length > kWriteBufferSize - waiting_) {
      WriteAcrossBuffers(parts);
      return;
    }
    // The whole line fits: it is put straight into the buffer, without checks per part.
    char* out = buffer_.get() + waiting_;
    for (const std::string_view part : parts) {
      CopyShort(out, part.data(), part.size());
      out += part.size();
    }
    out[0] = '\r';
    out[1] = '\n';
    waiting_ += length;
  }

  // One line of `length` bytes, made by `make(out)` at out, then CR LF; made straight in the
  // buffer when it fits there. `make` may write up to kLineSlack bytes behind the line, which are
  // not part of it. The failures of WriteTextLine.
  template <typename Make>
  void WriteLine(std::size_t length, Make&& make) {
    if (length + 2 > kWriteBufferSize - waiting_) {
      // Across the buffer's end: made aside, then put in as the buffer is written out.
      line_.resize(length + kLineSlack);
      make(line_.data());
      WriteAcrossBuffers({std::string_view(line_.data(), length)});
      return;
    }
    char* out = buffer_.get() + waiting_;
    make(out);
    out[length] = '\r';
    out[length + 1] = '\n';
    waiting_ += length + 2;
  }

  // Whole lines made elsewhere, each ended by CR LF, written as WriteTextLine writes them one
  // after the other. When writing the buffer out fails, calls failed_in(n) inside the handler,
  // with n the number of lines before the one whose byte sent the buffer, then raises that
  // failure.
  template <typename FailedIn>
  void WriteLines(std::string_view lines, FailedIn&& failed_in) {
    std::size_t done = 0;
    while (done < lines.size()) {
      if (room() == 0) {
        try {
          Append(lines.substr(done, 1));
        } catch (const dos::Failure&) {
          failed_in(static_cast<std::size_t>(
              std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(done), '\n')));
          throw;
        }
        ++done;
      }
      const std::size_t count = std::min(room(), lines.size() - done);
      Append(lines.substr(done, count));
      done += count;
    }
  }

  // How many bytes fit in the buffer before the next one sends it to the file.
  std::size_t room() const { return kWriteBufferSize - waiting_; }

  // Writes out what waits in the buffer, makes a durable file durable (fsync) and closes the
  // file, with the failures of WriteTextLine and those of closing.
  void Close();
  // Writes out what waits in the buffer and hands the file over, open and not yet synced, for
  // SyncAndClose; the writer is closed then. The failures of WriteTextLine.
  UniqueFd HandOver();

  bool is_open() const { return fd_.get() >= 0; }
  Durability durability() const { return durability_; }

 private:
  void WriteAcrossBuffers(std::initializer_list<std::string_view> parts);
  void Append(std::string_view bytes);
  void Flush();
  // Hands what is written so far to the write-back helper, started once the file is large
  // enough for it to pay.
  void WriteBackEarly();
  // Closes the file after a failed write and raises that failure.
  [[noreturn]] void Fail(int error);

  UniqueFd fd_;
  Durability durability_;
  // kWriteBufferSize bytes and kLineSlack behind them.
  std::unique_ptr<char[]> buffer_;
  std::size_t waiting_ = 0;
  std::size_t flushed_ = 0;
  std::size_t handed_to_write_back_ = 0;
  // A line made aside, since it does not fit in the rest of the buffer.
  std::string line_;
  // Declared after fd_, so that it is finished before the file is closed.
  std::unique_ptr<WriteBack> write_back_;
};

// The end of TextWriter::Close for a file handed over: makes a durable file durable (fsync) and
// closes it. Error 61 and the others of a failed write when the sync fails, else those of closing.
void SyncAndClose(UniqueFd fd, Durability durability);

}  // namespace zormel::files
