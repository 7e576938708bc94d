#include "cli/seams_ahead.hpp"

#include <system_error>

#include "files/helper_thread.hpp"
#include "rewrite/pieces/small_stacks.hpp"

namespace zormel::cli {
namespace {

// Seams found and not yet taken, at most: each is a few words, and this many pieces are more
// than the helpers have in hand.
constexpr std::size_t kMostAhead = 64;
// Counting line ends needs little stack: a small one fits in a run held to a small address space.
constexpr std::size_t kStackSize = std::size_t{256} * 1024;

}  // namespace

SeamsAhead::SeamsAhead(const DiffSide& menu_file, const DiffSide& rewrite, std::uint64_t piece_size)
    : before_(menu_file.fd, menu_file.what),
      after_(rewrite.fd, rewrite.what),
      finder_(before_, after_),
      piece_size_(piece_size) {
  try {
    const rewrite::pieces::SmallStacks small_stacks(kStackSize);
    helper_ = files::HelperThread([this] { FindAll(); });
  } catch (const std::system_error&) {
    // Found by the thread that asks for them.
  }
}

SeamsAhead::~SeamsAhead() {
  if (!helper_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  helper_.join();
}

std::optional<Seam> SeamsAhead::Next() {
  if (!helper_.joinable()) {
    if (ended_) return std::nullopt;
    const std::optional<Seam> next = finder_.Next(last_, piece_size_);
    if (next) last_ = *next;
    ended_ = !next;
    return next;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !found_.empty() || ended_; });
  if (found_.empty()) {
    if (failure_) std::rethrow_exception(failure_);
    return std::nullopt;
  }
  const Seam next = found_.front();
  found_.pop_front();
  // The helper waits for room only when it has run far ahead.
  if (found_.size() == kMostAhead - 1) changed_.notify_all();
  return next;
}

void SeamsAhead::FindAll() {
  for (;;) {
    std::optional<Seam> next;
    std::exception_ptr failure;
    try {
      next = finder_.Next(last_, piece_size_);
    } catch (...) {
      failure = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    if (!next) {
      failure_ = failure;
      ended_ = true;
      changed_.notify_all();
      return;
    }
    last_ = *next;
    found_.push_back(*next);
    changed_.notify_all();
    changed_.wait(lock, [this] { return found_.size() < kMostAhead || stopping_; });
    if (stopping_) return;
  }
}

}  // namespace zormel::cli
