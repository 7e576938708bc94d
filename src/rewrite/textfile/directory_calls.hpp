#pragma once

#include <filesystem>

namespace zormel::rewrite::textfile {

// The system calls that change directory entries, behind one seam: a test can make one of them
// fail where a real disk cannot be made to on demand (a rename right after a delete succeeded).
class DirectoryCalls {
 public:
  virtual ~DirectoryCalls() = default;

  // Unlink and RenameNoReplace return 0, or the errno of the system's refusal.
  virtual int Unlink(const std::filesystem::path& path);
  // Never lands on an existing name (EEXIST).
  virtual int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
  // Makes the directory's entries durable, as far as the file system can. The rename it follows
  // has happened either way, so there is nothing to report.
  virtual void SyncDirectory(const std::filesystem::path& directory);
};

}  // namespace zormel::rewrite::textfile
