#pragma once

#include <sys/types.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "files/text_reader.hpp"

namespace zormel::rewrite::pieces {

// The reads of `size` bytes each that a cutter makes of a menu file in turn (see
// TextReader::ReadBytes), made ahead by helpers (see files::HelperThread), several at once, each
// at the offset the reads before it leave, so that copying the file into memory is shared out.
// Each read's result, bytes or failure, is handed over only when asked for, in turn. Behind a read
// that gives fewer bytes than asked, at the file's end, the reads go on in the asking thread from
// where it left off, as the reads in turn do. Without helpers (no processors left for them, none
// could start, or no memory for their buffers) every read is made when asked.
class PieceReads {
 public:
  PieceReads(files::TextReader& reader, std::size_t size);
  // Stops the helpers once their reads under way are done.
  ~PieceReads();
  PieceReads(const PieceReads&) = delete;
  PieceReads& operator=(const PieceReads&) = delete;

  // As reader.ReadBytes(out, size): the count of bytes put at `out`, 0 at the file's end; the
  // error of a failed read.
  std::size_t Read(char* out);

 private:
  static constexpr std::size_t kHelpers = 2;
  static constexpr std::size_t kReadsAhead = 4;

  struct Result {
    std::unique_ptr<char[]> bytes;
    std::size_t count = 0;
    std::exception_ptr failure;
    bool done = false;
  };

  void ReadWhenAsked();

  files::TextReader& reader_;
  const std::size_t size_;
  // Where the helpers' read number 0 reads.
  off_t start_ = 0;
  // The reads are made when asked, from next_offset_ once the helpers stopped.
  bool in_turn_ = true;
  off_t next_offset_ = -1;
  std::mutex mutex_;
  std::condition_variable read_done_;
  std::condition_variable read_taken_;
  std::array<Result, kReadsAhead> results_;
  // Counts of reads, from the first: begun by the helpers, and taken.
  std::size_t begun_ = 0;
  std::size_t taken_ = 0;
  // A read came short or failed: none is begun behind it.
  bool ended_ = false;
  bool stopping_ = false;
  // Declared last: they are stopped before what they work on goes.
  std::vector<std::thread> helpers_;
};

}  // namespace zormel::rewrite::pieces
