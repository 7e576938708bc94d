/*
 * Shares out the reading of a file among helpers that fill a ring of buffers, while the asking
 * thread empties it in file order. The mutex guards the counters and the done flags; the bytes are
 * copied outside it, since a slot belongs to one helper until done is set and then to the asking
 * thread until taken_ rises. The first short or failed read switches Read to reading by itself for
 * good.
 */
#include "rewrite/pieces/piece_reads.hpp"

#include <cstring>
#include <new>
#include <system_error>

#include "files/helper_thread.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::rewrite::pieces {

PieceReads::PieceReads(files::TextReader& reader, std::size_t size) : reader_(reader), size_(size) {
  // One processor is the cutter's.
  if (ProcessorsLeftToReadAhead() < 1 + kHelpers) return;
  start_ = reader.BytesOffset();
  if (start_ < 0) return;
  try {
    for (Result& result : results_) result.bytes = std::make_unique_for_overwrite<char[]>(size);
    for (std::size_t i = 0; i < kHelpers; ++i) {
      // With the usual stack, as the cutter's helper: see PieceSource.
      helpers_.push_back(files::HelperThread([this] { ReadWhenAsked(); }));
    }
  } catch (const std::bad_alloc&) {
    // No memory for the reads ahead: they are made when asked.
  } catch (const std::system_error&) {
    // As many helpers as the system gives.
  }
  // One helper is enough to go on with; the buffers may go only when none runs.
  if (helpers_.empty()) {
    results_ = {};
    return;
  }
  in_turn_ = false;
}

PieceReads::~PieceReads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  read_taken_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

std::size_t PieceReads::Read(char* out) {
  if (in_turn_) {
    if (next_offset_ < 0) return reader_.ReadBytes(out, size_);
    const std::size_t count = reader_.ReadBytesAt(out, size_, next_offset_);
    next_offset_ += static_cast<off_t>(count);
    return count;
  }
  std::unique_lock lock(mutex_);
  Result& result = results_[taken_ % kReadsAhead];
  read_done_.wait(lock, [&] { return result.done; });
  lock.unlock();
  // Holds because every read taken before this one was full: read number 2 starts 2 * size_ behind
  // start_.
  const off_t offset = start_ + static_cast<off_t>(taken_ * size_);
  if (result.failure) {
    // A read in turn after it would read there again.
    in_turn_ = true;
    next_offset_ = offset;
    std::rethrow_exception(result.failure);
  }
  std::memcpy(out, result.bytes.get(), result.count);
  const std::size_t count = result.count;
  // Anything the helpers read behind a short read is left unused, as its offset assumed a full
  // one.
  if (count < size_) {
    in_turn_ = true;
    next_offset_ = offset + static_cast<off_t>(count);
  }
  lock.lock();
  // Cleared under the same lock that raises taken_: a helper may then reuse the slot, and a stale
  // flag would pass off old bytes as the new read.
  result.done = false;
  ++taken_;
  lock.unlock();
  read_taken_.notify_all();
  return count;
}

void PieceReads::ReadWhenAsked() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // With four reads begun and not taken, the next number would fall on a slot still in use.
    read_taken_.wait(lock,
                     [this] { return stopping_ || (!ended_ && begun_ - taken_ < kReadsAhead); });
    if (stopping_) return;
    const std::size_t number = begun_++;
    Result& result = results_[number % kReadsAhead];
    lock.unlock();
    std::size_t count = 0;
    std::exception_ptr failure;
    try {
      count = reader_.ReadBytesAt(result.bytes.get(), size_,
                                  start_ + static_cast<off_t>(number * size_));
    } catch (...) {
      // An exception that left the thread's function would end the program, so it travels in the
      // slot.
      failure = std::current_exception();
    }
    lock.lock();
    result.count = count;
    result.failure = failure;
    result.done = true;
    ended_ = ended_ || failure || count < size_;
    read_done_.notify_one();
  }
}

}  // namespace zormel::rewrite::pieces
