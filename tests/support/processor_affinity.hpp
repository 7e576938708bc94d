#pragma once

#include <sched.h>

#include <cstddef>
#include <vector>

namespace zormel::testing {

// How many processors the calling thread may run on.
inline std::size_t AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return static_cast<std::size_t>(CPU_COUNT(&set));
}

// Lets the calling thread, and programs it starts meanwhile, run on the first `count` of the
// processors it may run on now; back to all of them at the end.
class ProcessorAffinity {
 public:
  explicit ProcessorAffinity(std::size_t count) {
    CPU_ZERO(&saved_);
    ::sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    std::size_t kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < count; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &fewer);
        ++kept;
      }
    }
    ::sched_setaffinity(0, sizeof fewer, &fewer);
  }
  ~ProcessorAffinity() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
  ProcessorAffinity(const ProcessorAffinity&) = delete;
  ProcessorAffinity& operator=(const ProcessorAffinity&) = delete;

 private:
  cpu_set_t saved_;
};

// Processor counts that take the reads of a large file each way: the pieces read and cut ahead on
// helpers where the processors leave room for them, cut ahead only on six, and on four cut in
// the thread that takes them.
inline std::vector<std::size_t> ProcessorsForEveryReadAhead() {
  return {AllowedProcessors(), 6, 4};
}

}  // namespace zormel::testing
