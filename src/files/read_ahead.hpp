#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

namespace zormel::files {

// Reads the next buffer of a regular file on a helper thread while the reader works through the
// one it has. The reads are the reader's own, in their order; each result, bytes or failure, is
// handed over only when the reader asks for it, so a failed read fails where the reader's own
// read would have.
class ReadAhead {
 public:
  // Starts reading the file's next `buffer_size` bytes into a buffer of its own, laid out as
  // `aligned` lays out a buffer of that size.
  ReadAhead(int fd, std::size_t buffer_size, std::size_t storage_size, char* (*aligned)(char*));
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Waits for the read under way and trades buffers: `buffer` then holds the bytes read, and the
  // buffer it held before is filled by the next read. The count of bytes read (0 at the file's
  // end), or -1 with errno set as the read left it.
  ssize_t Take(char*& buffer);

 private:
  void ReadWhenAsked();

  const int fd_;
  const std::size_t buffer_size_;
  std::unique_ptr<char[]> storage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  char* target_;
  bool asked_ = true;
  bool done_ = false;
  bool stopping_ = false;
  ssize_t count_ = 0;
  int error_ = 0;
  std::thread helper_;
};

}  // namespace zormel::files
