#pragma once

#include <chrono>
#include <vector>

#include "files/file_identity.hpp"
#include "files/unique_fd.hpp"

namespace zormel::files {

// The advisory locks (flock) on the directories a run writes in, so that runs of the program
// take turns in a directory. A lock lives on an open descriptor of the directory itself: it
// leaves nothing behind in the directory, and it dies with the process, however it ends.
class DirectoryLocks {
 public:
  // The patience: how long Lock waits for another run to leave a directory.
  explicit DirectoryLocks(std::chrono::milliseconds patience) : patience_(patience) {}

  // Holds the directory, given by a handle on it (see DirectoryHandles; -1 for none), until
  // ReleaseAll; a directory held already is held once. Waits while another run holds it, at most
  // the patience, then fails with error 70 and a kDirectoryLocked conflict naming that run's
  // process where the system tells it. A directory that cannot be opened, or a file system that
  // cannot lock, is passed over: the run goes on as it would without locks.
  void Lock(int directory);
  void ReleaseAll() noexcept { held_.clear(); }

 private:
  struct Held {
    FileIdentity directory;
    UniqueFd fd;
  };

  bool IsHeld(const FileIdentity& directory) const;

  std::chrono::milliseconds patience_;
  std::vector<Held> held_;
};

}  // namespace zormel::files
