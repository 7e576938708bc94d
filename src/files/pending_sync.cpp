/*
 * Gives the descriptor to a single SyncAndCloseNow, on a helper thread or the calling one. Joining
 * the helper makes its failure_ visible to Wait without a lock.
 */
#include "files/pending_sync.hpp"

#include <system_error>
#include <utility>

#include "files/helper_thread.hpp"

namespace zormel::files {

PendingSync::PendingSync(UniqueFd fd, Durability durability)
    : fd_(std::move(fd)), durability_(durability) {
  try {
    helper_ = HelperThread([this] { SyncAndCloseNow(); });
  } catch (const std::system_error&) {
    SyncAndCloseNow();
  }
}

PendingSync::~PendingSync() {
  if (helper_.joinable()) helper_.join();
}

void PendingSync::Wait() {
  if (helper_.joinable()) helper_.join();
  // The exchange empties failure_, so a second Wait does not raise it again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void PendingSync::SyncAndCloseNow() noexcept {
  try {
    SyncAndClose(std::move(fd_), durability_);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

}  // namespace zormel::files
