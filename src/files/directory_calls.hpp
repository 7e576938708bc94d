#pragma once

#include <sys/stat.h>

#include "files/directory_handles.hpp"

namespace zormel::files {

// The system calls that look at and change directory entries, behind one seam: a test can make
// one of them fail, or have another program act at that moment, where a real disk cannot be made
// to on demand (a rename that fails right after a link succeeded, a file system without hard
// links, an editor saving just before the replace). Each returns 0 or the errno of the refusal.
class DirectoryCalls {
 public:
  virtual ~DirectoryCalls() = default;

  virtual int Unlink(const DirectoryEntry& entry);
  // Never lands on an existing name (EEXIST); EINVAL where the file system has no such rename.
  virtual int RenameNoReplace(const DirectoryEntry& from, const DirectoryEntry& to);
  // Takes the name `to` in one step, replacing what stands there.
  virtual int RenameOver(const DirectoryEntry& from, const DirectoryEntry& to);
  // Swaps the files at the two names in one step; EINVAL where the file system has no such
  // rename.
  virtual int Exchange(const DirectoryEntry& one, const DirectoryEntry& other);
  // A second name for the file; EPERM or EOPNOTSUPP where the file system has no hard links.
  virtual int Link(const DirectoryEntry& from, const DirectoryEntry& to);
  // What stands at the name now, the entry itself (lstat).
  virtual int StatusOf(const DirectoryEntry& entry, struct stat& status);
  // Makes the directory's entries durable, as far as the file system can. The rename it follows
  // has happened either way, so there is nothing to report.
  virtual void SyncDirectory(int directory);
};

}  // namespace zormel::files
