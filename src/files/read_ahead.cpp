/*
 * Trades two buffers between a reader and a helper thread, with flags under one mutex. asked_
 * starts true, so the first read needs no call; done_ then lets Take swap the buffers and ask for
 * the next. The helper reads unlocked, since Take leaves target_ alone until done_ is set.
 */
#include "files/read_ahead.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "dos/retry_on_interrupt.hpp"
#include "files/helper_thread.hpp"

namespace zormel::files {

using dos::RetryOnInterrupt;

ReadAhead::ReadAhead(int fd, std::size_t buffer_size, std::size_t storage_size,
                     char* (*aligned)(char*))
    : fd_(fd),
      buffer_size_(buffer_size),
      storage_(std::make_unique_for_overwrite<char[]>(storage_size)),
      target_(aligned(storage_.get())) {
  helper_ = HelperThread([this] { ReadWhenAsked(); });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // After a Take, target_ may be the caller's former buffer, which must therefore outlive this
  // join.
  helper_.join();
}

ssize_t ReadAhead::Take(char*& buffer) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
  std::swap(buffer, target_);
  const ssize_t count = count_;
  const int error = error_;
  done_ = false;
  asked_ = true;
  lock.unlock();
  changed_.notify_all();
  // Set last, as the unlock and notify before it might change errno.
  errno = error;
  return count;
}

void ReadAhead::ReadWhenAsked() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || asked_; });
    if (stopping_) return;
    asked_ = false;
    char* const target = target_;
    lock.unlock();
    const ssize_t count = RetryOnInterrupt([&] { return ::read(fd_, target, buffer_size_); });
    const int error = count < 0 ? errno : 0;
    lock.lock();
    count_ = count;
    error_ = error;
    done_ = true;
    changed_.notify_all();
  }
}

}  // namespace zormel::files
