/*
 * Carries out each directory operation as a system call relative to the entry's directory handle
 * and hands back 0 or errno, except for the sync, which reports nothing.
 */
#include "files/directory_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "files/unique_fd.hpp"

namespace zormel::files {
namespace {

// The call is made while the argument is evaluated, so errno is read right after it, before
// another call can overwrite it.
int ErrnoUnless(bool succeeded) { return succeeded ? 0 : errno; }

}  // namespace

// With flags 0 a directory is refused, not removed.
int DirectoryCalls::Unlink(const DirectoryEntry& entry) {
  return ErrnoUnless(::unlinkat(entry.directory, entry.name.c_str(), 0) == 0);
}

int DirectoryCalls::RenameNoReplace(const DirectoryEntry& from, const DirectoryEntry& to) {
  return ErrnoUnless(::renameat2(from.directory, from.name.c_str(), to.directory, to.name.c_str(),
                                 RENAME_NOREPLACE) == 0);
}

int DirectoryCalls::RenameOver(const DirectoryEntry& from, const DirectoryEntry& to) {
  return ErrnoUnless(::renameat(from.directory, from.name.c_str(), to.directory, to.name.c_str()) ==
                     0);
}

int DirectoryCalls::Exchange(const DirectoryEntry& one, const DirectoryEntry& other) {
  return ErrnoUnless(::renameat2(one.directory, one.name.c_str(), other.directory,
                                 other.name.c_str(), RENAME_EXCHANGE) == 0);
}

// Flags 0 also means that a symbolic link at `from` gets the second name itself, not its target.
int DirectoryCalls::Link(const DirectoryEntry& from, const DirectoryEntry& to) {
  return ErrnoUnless(
      ::linkat(from.directory, from.name.c_str(), to.directory, to.name.c_str(), 0) == 0);
}

int DirectoryCalls::StatusOf(const DirectoryEntry& entry, struct stat& status) {
  return ErrnoUnless(::fstatat(entry.directory, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
                     0);
}

void DirectoryCalls::SyncDirectory(int directory) {
  // The handle may have been opened with O_PATH, which fsync rejects, so "." is opened anew for
  // reading.
  const UniqueFd fd(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace zormel::files
