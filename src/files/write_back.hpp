#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zormel::files {

// Makes the written part of a file durable on a helper thread while the writer goes on making
// the rest, so that the fsync at the close finds little left to wait for. The helper only syncs
// bytes that were written already; every write stays with the writer, and so does every failure
// of a write.
class WriteBack {
 public:
  // The file stays open and owned by the caller until Finish has returned.
  explicit WriteBack(int fd);
  ~WriteBack();
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  // The file's first `written` bytes have been written: they may be synced now.
  void Written(off_t written);

  // Stops the helper once its current sync is done. The error of the first sync that failed
  // (an errno value), else 0. Nothing more is synced afterwards.
  int Finish();

 private:
  void SyncWhatIsWritten();

  const int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  off_t written_ = 0;
  off_t synced_ = 0;
  bool stopping_ = false;
  int error_ = 0;
  std::thread helper_;
};

}  // namespace zormel::files
