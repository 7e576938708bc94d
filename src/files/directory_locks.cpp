#include "files/directory_locks.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "dos/failure.hpp"
#include "dos/retry_on_interrupt.hpp"

namespace zormel::files {
namespace {

using dos::Conflict;
using dos::ErrorNumber;
using dos::Failure;
using dos::RetryOnInterrupt;

enum class Attempt { kHeld, kTaken, kCannotLock };

Attempt TryLock(int fd) {
  if (RetryOnInterrupt([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) {
    return Attempt::kHeld;
  }
  // ENOLCK, EOPNOTSUPP, EBADF (NFS locks a directory opened for reading so) and their kind.
  return errno == EWOULDBLOCK ? Attempt::kTaken : Attempt::kCannotLock;
}

// The process holding the flock on the directory, from the kernel's table of locks; -1 when it
// is not there (another namespace, a file system that numbers its devices otherwise).
long long HolderOf(const FileIdentity& directory) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    char kind[16] = {};
    long long pid = -1;
    unsigned major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters have "->" and do not match.
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %lld %x:%x:%llu", kind, &pid, &major_number,
                    &minor_number, &inode) == 5 &&
        std::string_view(kind) == "FLOCK" && major_number == ::major(directory.device) &&
        minor_number == ::minor(directory.device) && inode == directory.inode) {
      return pid;
    }
  }
  return -1;
}

}  // namespace

bool DirectoryLocks::IsHeld(const FileIdentity& directory) const {
  return std::any_of(held_.begin(), held_.end(),
                     [&](const Held& held) { return held.directory == directory; });
}

void DirectoryLocks::Lock(int directory) {
  // A directory held already needs no descriptor of its own to tell it.
  struct stat status {};
  if (!held_.empty() && ::fstatat(directory, ".", &status, 0) == 0 &&
      IsHeld(FileIdentity::Of(status))) {
    return;
  }
  // A description of its own, readable, since flock takes no handle opened with O_PATH.
  UniqueFd fd(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) return;
  const FileIdentity identity = FileIdentity::Of(status);
  if (IsHeld(identity)) return;
  const auto deadline = std::chrono::steady_clock::now() + patience_;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    switch (TryLock(fd.get())) {
      case Attempt::kHeld:
        held_.push_back({identity, std::move(fd)});
        return;
      case Attempt::kCannotLock:
        return;
      case Attempt::kTaken:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      throw Failure(ErrorNumber::kPermissionDenied,
                    Conflict{Conflict::Kind::kDirectoryLocked, HolderOf(identity)});
    }
    // Short at first, since the other run mostly ends within milliseconds.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
}

}  // namespace zormel::files
