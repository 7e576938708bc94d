#pragma once

#include <pthread.h>

#include <cstddef>

namespace zormel::rewrite::pieces {

// While it lives, the threads started get a stack of `size` bytes instead of the default, which
// reserves 8 MiB of address space each. Only the main thread starts threads, one after the
// other, so no thread started elsewhere meanwhile is affected.
class SmallStacks {
 public:
  explicit SmallStacks(std::size_t size);
  ~SmallStacks();
  SmallStacks(const SmallStacks&) = delete;
  SmallStacks& operator=(const SmallStacks&) = delete;

 private:
  pthread_attr_t previous_;
  bool changed_ = false;
};

}  // namespace zormel::rewrite::pieces
