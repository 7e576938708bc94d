#include "files/writers_watch.hpp"

#include <fcntl.h>

#include <cerrno>
#include <csignal>

namespace zormel::files {

WritersWatch::WritersWatch(const DirectoryEntry& entry)
    : fd_(::openat(entry.directory, entry.name.c_str(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
  if (fd_.get() < 0) return;
  // A broken lease signals its holder; SIGURG is ignored unless a handler asks for it, so a
  // break ends nothing here.
  if (::fcntl(fd_.get(), F_SETSIG, SIGURG) == 0 && ::fcntl(fd_.get(), F_SETLEASE, F_RDLCK) == 0) {
    return;
  }
  refused_ = errno == EAGAIN;
  fd_.Reset();
}

bool WritersWatch::SawWriter() const {
  // A lease whose break is under way tells the type it is to give way to.
  return refused_ || (fd_.get() >= 0 && ::fcntl(fd_.get(), F_GETLEASE) != F_RDLCK);
}

}  // namespace zormel::files
