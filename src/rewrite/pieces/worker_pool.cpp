#include "rewrite/pieces/worker_pool.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "files/helper_thread.hpp"
#include "rewrite/pieces/small_stacks.hpp"

namespace zormel::rewrite::pieces {
namespace {

// The helpers only make lines; with small stacks they fit in a run held to a small address space.
constexpr std::size_t kHelperStackSize = std::size_t{256} * 1024;

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, std::size_t slots,
                       std::function<void(std::size_t)> work)
    : work_(std::move(work)), finished_(slots, false) {
  threads_.reserve(threads);
  const SmallStacks small_stacks(kHelperStackSize);
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.push_back(files::HelperThread([this] { WorkWhenAsked(); }));
    } catch (const std::system_error&) {
      break;  // as many helpers as the system gives
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  handed_in_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::HandIn(std::size_t slot) {
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    finished_[slot] = false;
    queue_.push_back(slot);
    // A helper at work takes the next slot as soon as it is done: one is woken only when
    // there are more slots waiting than helpers at work. Waking is dear, and a helper that
    // goes back to sleep at every slot would be woken for each.
    wake = queue_.size() > threads_.size() - sleeping_;
  }
  if (wake) handed_in_.notify_one();
}

void WorkerPool::WaitFor(std::size_t slot) {
  std::unique_lock lock(mutex_);
  const auto queued = std::find(queue_.begin(), queue_.end(), slot);
  if (queued == queue_.end()) {
    done_.wait(lock, [&] { return finished_[slot]; });
    return;
  }
  // No helper has begun it: on a busy machine they may not run for a while, and this thread
  // is here to work anyway.
  queue_.erase(queued);
  lock.unlock();
  work_(slot);
  lock.lock();
  finished_[slot] = true;
}

void WorkerPool::WorkWhenAsked() {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!stopping_ && queue_.empty()) {
      ++sleeping_;
      handed_in_.wait(lock);
      --sleeping_;
    }
    if (stopping_) return;
    const std::size_t slot = queue_.front();
    queue_.pop_front();
    lock.unlock();
    work_(slot);
    lock.lock();
    finished_[slot] = true;
    // Only the thread that hands in the slots waits for them.
    done_.notify_one();
  }
}

}  // namespace zormel::rewrite::pieces
