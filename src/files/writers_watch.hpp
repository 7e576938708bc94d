#pragma once

#include "files/directory_handles.hpp"
#include "files/unique_fd.hpp"

namespace zormel::files {

// Whether other processes write a file, told by a read lease on it: the system refuses the
// lease while another process holds the file open for writing (an editor's save that has opened
// it, even one still waiting to empty it), and breaks it when one opens it so later. Held until
// the watch ends. Where no lease can be had (neither the file's owner nor allowed to take
// leases, a file system without them, a file that cannot be opened), nothing shows.
class WritersWatch {
 public:
  // The file at the entry, a regular file.
  explicit WritersWatch(const DirectoryEntry& entry);

  // Another process had the file open for writing when the watch began, or opened it so since.
  bool SawWriter() const;

 private:
  UniqueFd fd_;
  bool refused_ = false;
};

}  // namespace zormel::files
