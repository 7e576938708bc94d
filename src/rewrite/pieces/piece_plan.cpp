#include "rewrite/pieces/piece_plan.hpp"

#include <sched.h>

#include <algorithm>

namespace zormel::rewrite::pieces {
namespace {

// Each helper gets at least this much of the file: below it, starting threads costs more than
// they give back.
constexpr off_t kBytesPerThread = off_t{2} * 1024 * 1024;
// Beyond this many the one thread that writes the work file is the limit.
constexpr std::size_t kMostThreads = 4;
// Beyond this many for --diff the one thread that writes the diff out is the limit.
constexpr std::size_t kMostDiffThreads = 6;
// Fewer do not make up for the handing over of pieces, on a busy machine least of all.
constexpr std::size_t kFewestThreads = 3;

std::size_t UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
}

}  // namespace

PiecePlan PlanFor(const struct stat& menu_file) {
  if (!S_ISREG(menu_file.st_mode) || menu_file.st_size < off_t{kFewestThreads} * kBytesPerThread) {
    return {};
  }
  const auto by_size = static_cast<std::size_t>(menu_file.st_size / kBytesPerThread);
  const std::size_t threads = std::min({by_size, UsableProcessors() - 1, kMostThreads});
  if (threads < kFewestThreads) return {};
  return {.threads = threads};
}

PiecePlan PlanForDiff(const struct stat& menu_file) {
  PiecePlan plan = PlanFor(menu_file);
  if (plan.threads == 0) return plan;
  // Besides the helpers: the thread that writes and the one that cuts.
  const std::size_t processors = UsableProcessors();
  const std::size_t spare = processors > 2 ? processors - 2 : 0;
  const auto by_size = static_cast<std::size_t>(menu_file.st_size / kBytesPerThread);
  plan.threads = std::max(plan.threads, std::min({by_size, spare, kMostDiffThreads}));
  return plan;
}

std::size_t ProcessorsLeftToReadAhead() {
  const std::size_t processors = UsableProcessors();
  return processors > kMostThreads + 1 ? processors - (kMostThreads + 1) : 0;
}

}  // namespace zormel::rewrite::pieces
