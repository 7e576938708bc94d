#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zormel::rewrite::pieces {

// Helper threads that work through slots in the order they are handed in, each slot by one of
// them or by the thread that waits for it. A slot is handed in, worked on, waited for, and then may
// be handed in again.
class WorkerPool {
 public:
  // Starts up to `threads` helpers (see files::HelperThread) that call work(slot) for every
  // slot handed in; fewer when the system refuses a thread, none when it refuses the first.
  // `work` must not throw.
  WorkerPool(std::size_t threads, std::size_t slots, std::function<void(std::size_t)> work);
  // Lets the helpers finish the slots they hold and stops them.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::size_t thread_count() const { return threads_.size(); }

  // Hands a slot to the next helper that is free, waking one.
  void HandIn(std::size_t slot);
  // Waits until the slot is done; works on it in this thread when no helper has begun it.
  void WaitFor(std::size_t slot);

 private:
  void WorkWhenAsked();

  const std::function<void(std::size_t)> work_;
  std::mutex mutex_;
  std::condition_variable handed_in_;
  std::condition_variable done_;
  std::deque<std::size_t> queue_;
  std::vector<bool> finished_;
  // Helpers waiting for a slot.
  std::size_t sleeping_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zormel::rewrite::pieces
