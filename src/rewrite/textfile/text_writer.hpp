#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "rewrite/textfile/unique_fd.hpp"

namespace zormel::rewrite::textfile {

inline constexpr std::size_t kWriteBufferSize = std::size_t{256} * 1024;

// Writes a DOS text file line by line through a buffer of kWriteBufferSize bytes. When writing
// the buffer fails the file is closed at once; it keeps what reached the disk before.
class TextWriter {
 public:
  explicit TextWriter(UniqueFd fd);

  // The parts, one after the other, then CR LF. Error 61 when the disk is full, else the error of
  // the failed write (57, 70, 75 ...). After a failure the writer is closed.
  void WriteTextLine(std::initializer_list<std::string_view> parts);

  // Writes out what waits in the buffer, makes it durable (fsync) and closes the file, with the
  // failures of WriteTextLine and those of closing.
  void Close();

  bool is_open() const { return fd_.get() >= 0; }

 private:
  void Append(std::string_view bytes);
  void Flush();
  // Closes the file after a failed write and raises that failure.
  [[noreturn]] void Fail(int error);

  UniqueFd fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t waiting_ = 0;
  std::size_t flushed_ = 0;
};

}  // namespace zormel::rewrite::textfile
