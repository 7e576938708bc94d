#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/diff_seams.hpp"
#include "cli/file_window.hpp"
#include "cli/line_pairing.hpp"
#include "cli/unified_diff.hpp"

namespace zormel::cli {

// The seams of pieces of about `piece_size` bytes from the files' start on (see SeamFinder),
// found by a helper thread of their own a few dozen ahead of the pieces that need them, which
// leaves the thread that writes only the writing; found on demand when no helper starts.
class SeamsAhead {
 public:
  SeamsAhead(const DiffSide& menu_file, const DiffSide& rewrite, std::uint64_t piece_size);
  ~SeamsAhead();
  SeamsAhead(const SeamsAhead&) = delete;
  SeamsAhead& operator=(const SeamsAhead&) = delete;

  // The next seam; nothing after the last. Throws what the reads threw.
  std::optional<Seam> Next();

 private:
  void FindAll();

  FileWindow before_;
  FileWindow after_;
  SeamFinder finder_;
  const std::uint64_t piece_size_;
  // The last seam found.
  Seam last_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Seam> found_;
  bool ended_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread helper_;
};

}  // namespace zormel::cli
