/*
 * Counts told out of order wait in a ring indexed by piece modulo the window, and enter the sum
 * once every earlier piece has told.
 */
#include "rewrite/pieces/running_counts.hpp"

namespace zormel::rewrite::pieces {

RunningCounts::RunningCounts(std::size_t window) : entries_(window) {}

void RunningCounts::Tell(std::size_t piece, int count) {
  {
    const std::lock_guard lock(mutex_);
    entries_[piece % entries_.size()] = {count, true, 0};
    // With next_ at 0, piece 1 telling 5 only waits; piece 0 telling 2 then settles both, with
    // sums 0 and 2.
    for (Entry* next = &entries_[next_ % entries_.size()]; next->told;
         next = &entries_[next_ % entries_.size()]) {
      next->told = false;
      next->sum_before = sum_;
      sum_ += next->count;
      ++next_;
    }
  }
  known_.notify_all();
}

std::optional<int> RunningCounts::WaitForSumBefore(std::size_t piece) {
  std::unique_lock lock(mutex_);
  known_.wait(lock, [&] { return stopped_ || piece < next_; });
  if (stopped_) return std::nullopt;
  return entries_[piece % entries_.size()].sum_before;
}

void RunningCounts::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  known_.notify_all();
}

}  // namespace zormel::rewrite::pieces
