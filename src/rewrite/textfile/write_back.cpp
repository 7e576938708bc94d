#include "rewrite/textfile/write_back.hpp"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace zormel::rewrite::textfile {

WriteBack::WriteBack(int fd) : fd_(fd) {
  // Signals are the main thread's business (Ctrl+C, the terminal's restoring): the helper is
  // started with all of them blocked, and keeps them so.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  helper_ = std::thread([this] { SyncWhatIsWritten(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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
  if (helper_.joinable()) helper_.join();
  return error_;
}

void WriteBack::SyncWhatIsWritten() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || written_ > synced_; });
    // Stopping wins over pending work: bytes not yet synced are left to the caller's fsync.
    if (stopping_) return;
    const off_t from = synced_;
    const off_t to = written_;
    // Unlocked, so that Written does not wait for the disk.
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

}  // namespace zormel::rewrite::textfile
