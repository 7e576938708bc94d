#pragma once

#include <exception>
#include <thread>

#include "files/text_writer.hpp"
#include "files/unique_fd.hpp"

namespace zormel::files {

// A written file whose fsync and close run on a helper thread, so that the caller can go on
// with other work while the disk catches up. The failures of the sync and the close are those
// of TextWriter::Close, raised by Wait. Where no helper can start, the file is synced at once
// and its failure still waits for Wait.
class PendingSync {
 public:
  PendingSync(UniqueFd fd, Durability durability);
  // Waits for the helper; a failure nobody waited for is dropped with the file.
  ~PendingSync();
  PendingSync(const PendingSync&) = delete;
  PendingSync& operator=(const PendingSync&) = delete;

  // Returns once the file is durable and closed; raises the failure of the sync or the close.
  void Wait();

 private:
  void SyncAndCloseNow() noexcept;

  UniqueFd fd_;
  const Durability durability_;
  std::exception_ptr failure_;
  std::thread helper_;
};

}  // namespace zormel::files
