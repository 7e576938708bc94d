#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace zormel::rewrite::pieces {

// The running sum of a count over numbered pieces whose counts come in any order: each piece
// learns the sum over the pieces before it once all of them have told theirs. At most `window`
// pieces are between telling and learning at a time.
class RunningCounts {
 public:
  explicit RunningCounts(std::size_t window);

  void Tell(std::size_t piece, int count);
  // The sum of the counts of the pieces before `piece`; nothing once Stop was called.
  std::optional<int> WaitForSumBefore(std::size_t piece);
  // Releases every waiter; no sum is given out afterwards.
  void Stop();

 private:
  struct Entry {
    int count = 0;
    bool told = false;
    int sum_before = 0;
  };

  std::mutex mutex_;
  std::condition_variable known_;
  std::vector<Entry> entries_;
  // The first piece whose sum is not yet known, and the sum over the pieces before it.
  std::size_t next_ = 0;
  int sum_ = 0;
  bool stopped_ = false;
};

}  // namespace zormel::rewrite::pieces
