/*
 * Flushes a file range by range on one thread while the caller goes on writing. Written moves
 * written_ forward and wakes the loop, which alone moves synced_, so the bytes between the two are
 * still to be synced. Finish ends the loop and hands over its error.
 */
#include "files/write_back.hpp"

#include <fcntl.h>

#include <cerrno>

#include "files/helper_thread.hpp"

namespace zormel::files {

WriteBack::WriteBack(int fd) : fd_(fd) {
  helper_ = HelperThread([this] { SyncWhatIsWritten(); });
}

WriteBack::~WriteBack() { Finish(); }

void WriteBack::Written(off_t written) {
  {
    const std::lock_guard lock(mutex_);
    written_ = written;
  }
  wake_.notify_one();
}

int WriteBack::Finish() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // The join ends the only thread that sets error_, so it is read below without the lock. A second
  // Finish, as from the destructor, finds nothing to join.
  if (helper_.joinable()) helper_.join();
  return error_;
}

void WriteBack::SyncWhatIsWritten() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || written_ > synced_; });
    if (stopping_) return;
    const off_t from = synced_;
    const off_t to = written_;
    lock.unlock();
    // Waits for earlier write-back of the range too, so that what is counted synced is on disk.
    const int result = ::sync_file_range(
        fd_, from, to - from,
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    const int error = result == 0 ? 0 : errno;
    lock.lock();
    if (error_ == 0) error_ = error;
    synced_ = to;
  }
}

}  // namespace zormel::files
