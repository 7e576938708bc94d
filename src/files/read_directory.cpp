#include "files/read_directory.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "dos/errno_map.hpp"
#include "files/unique_fd.hpp"

namespace zormel::files {

using dos::FileOperation;
using dos::SystemFailure;

void ReadDirectory(int directory, const std::function<void(std::string_view)>& each) {
  // Opened afresh: a handle may be O_PATH, and a read must start at the first entry.
  UniqueFd fd(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) throw SystemFailure(errno, FileOperation::kOpenForReading);
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd.get()), ::closedir);
  if (!listing) throw SystemFailure(errno, FileOperation::kOpenForReading);
  fd.Release();
  errno = 0;
  while (const dirent* entry = ::readdir(listing.get())) {
    each(entry->d_name);
    // readdir tells its end from a failure only by errno.
    errno = 0;
  }
  if (errno != 0) throw SystemFailure(errno, FileOperation::kRead);
}

}  // namespace zormel::files
