/*
 * Carries out the changes to directory entries on Linux, handing a refusal back as an errno value
 * instead of throwing, so that the caller decides what it means.
 */
#include "rewrite/textfile/directory_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "rewrite/textfile/unique_fd.hpp"

namespace zormel::rewrite::textfile {

int DirectoryCalls::Unlink(const std::filesystem::path& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int DirectoryCalls::RenameNoReplace(const std::filesystem::path& from,
                                    const std::filesystem::path& to) {
  // The kernel checks the target and renames in one step, so no other program can slip a file in
  // between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: a hard link refuses an existing name just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  // The old name goes only after the new one exists, so the file is never without a name.
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

void DirectoryCalls::SyncDirectory(const std::filesystem::path& directory) {
  const UniqueFd fd(
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace zormel::rewrite::textfile
