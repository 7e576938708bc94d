/*
 * Turns paths into a directory handle plus a bare name, opening each directory once and reusing
 * its handle, and looks up the status of such entries.
 */
#include "files/directory_handles.hpp"

namespace zormel::files {

std::optional<struct stat> StatusOfEntry(const DirectoryEntry& entry, int flags) {
  struct stat status {};
  if (::fstatat(entry.directory, entry.name.c_str(), &status, flags) != 0) return std::nullopt;
  return status;
}

std::optional<struct stat> LookAtEntry(const DirectoryEntry& entry) {
  return StatusOfEntry(entry, AT_SYMLINK_NOFOLLOW);
}

int DirectoryHandles::HandleOf(const std::filesystem::path& directory) {
  if (directory.empty() || directory == ".") return AT_FDCWD;
  // A failed open is remembered as -1 as well, so the directory is not tried again until Forget.
  auto [at, added] = handles_.try_emplace(directory);
  if (added) {
    // O_PATH: a directory that may only be searched is a handle all the same.
    at->second.Reset(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return at->second.get();
}

// "SUB/MENU.MDF" becomes the handle of SUB and "MENU.MDF"; a path ending in a slash has no file
// name and is kept whole.
DirectoryEntry DirectoryHandles::EntryOf(const std::filesystem::path& path) {
  const int handle = HandleOf(path.parent_path());
  if (handle == -1 || !path.has_filename()) return {AT_FDCWD, path.string()};
  return {handle, path.filename().string()};
}

}  // namespace zormel::files
