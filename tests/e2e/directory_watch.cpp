/*
 * Gathers the names of files created in or moved into one directory from an inotify queue that
 * starts filling at construction and is drained by each NamesAppeared call.
 */
#include "e2e/directory_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace zormel::e2e {

DirectoryWatch::DirectoryWatch(const std::filesystem::path& directory)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0 || ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    throw std::system_error(errno, std::generic_category(), "inotify");
  }
}

DirectoryWatch::~DirectoryWatch() { ::close(fd_); }

std::vector<std::string> DirectoryWatch::NamesAppeared() {
  std::vector<std::string> names;
  alignas(inotify_event) std::array<char, 16384> buffer;
  ssize_t count;
  // The descriptor is non-blocking, so an empty queue makes read return -1 and ends the loop
  // instead of waiting.
  while ((count = ::read(fd_, buffer.data(), buffer.size())) > 0) {
    for (ssize_t offset = 0; offset < count;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + offset, sizeof event);
      if (event.len > 0) names.emplace_back(buffer.data() + offset + sizeof event);
      // Records vary in length: len counts the name with its NUL padding, so a 16-byte header with
      // len 16 moves offset by 32.
      offset += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return names;
}

}  // namespace zormel::e2e
