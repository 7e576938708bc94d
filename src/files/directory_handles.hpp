#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "files/unique_fd.hpp"

namespace zormel::files {

// An entry named relative to a handle on its directory: a directory renamed or swapped for
// another after the handle was opened never leads a call to a file of the other directory.
struct DirectoryEntry {
  int directory = AT_FDCWD;
  std::string name;
};

// fstatat of the entry with the flags (AT_SYMLINK_NOFOLLOW for the entry itself); nothing when
// it is refused, errno telling why.
std::optional<struct stat> StatusOfEntry(const DirectoryEntry& entry, int flags);

// A look at what stands at an entry, the entry itself (lstat); nothing when nothing does. A
// caller may take its looks its own way (DirectoryCalls::StatusOf).
using EntryLook = std::function<std::optional<struct stat>(const DirectoryEntry&)>;
// The plain look: StatusOfEntry with AT_SYMLINK_NOFOLLOW.
std::optional<struct stat> LookAtEntry(const DirectoryEntry& entry);

// The handles of the directories a run works in: each opened the first time it is asked for
// and kept until Forget. The current directory is its own handle (AT_FDCWD).
class DirectoryHandles {
 public:
  // The entry at `path`. Where its directory cannot be opened, the path itself, so that a call
  // on it fails as it would have.
  DirectoryEntry EntryOf(const std::filesystem::path& path);
  // The handle of the directory, AT_FDCWD for the current one; -1 when it cannot be opened.
  int HandleOf(const std::filesystem::path& directory);
  // Later names look their directories up afresh.
  void Forget() { handles_.clear(); }

 private:
  std::map<std::filesystem::path, UniqueFd> handles_;
};

}  // namespace zormel::files
