/*
 * Turns system calls on directory entries into plain return values: 0 for success, else errno, so
 * that the caller decides what a refusal means. SyncDirectory alone reports nothing.
 */
#include "rewrite/textfile/directory_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "rewrite/textfile/unique_fd.hpp"

namespace zormel::rewrite::textfile {
namespace {

// The system call is made while the argument is evaluated, so errno is read right after it and
// only on failure.
int ErrnoUnless(bool succeeded) { return succeeded ? 0 : errno; }

}  // namespace

int DirectoryCalls::Unlink(const std::filesystem::path& path) {
  return ErrnoUnless(::unlink(path.c_str()) == 0);
}

int DirectoryCalls::RenameNoReplace(const std::filesystem::path& from,
                                    const std::filesystem::path& to) {
  // The kernel checks the new name and renames in one step, leaving no gap for another program's
  // file.
  return ErrnoUnless(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) ==
                     0);
}

int DirectoryCalls::RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ErrnoUnless(::rename(from.c_str(), to.c_str()) == 0);
}

int DirectoryCalls::Link(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ErrnoUnless(::link(from.c_str(), to.c_str()) == 0);
}

int DirectoryCalls::StatusOf(const std::filesystem::path& path, struct stat& status) {
  return ErrnoUnless(::lstat(path.c_str(), &status) == 0);
}

void DirectoryCalls::SyncDirectory(const std::filesystem::path& directory) {
  // A bare file name has an empty parent path, which means the current directory.
  const UniqueFd fd(
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace zormel::rewrite::textfile
