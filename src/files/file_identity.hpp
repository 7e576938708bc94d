#pragma once

#include <sys/stat.h>

#include <ctime>
#include <utility>

namespace zormel::files {

// What makes a file the same file, whatever names lead to it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity Of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator<(const FileIdentity& other) const {
    return std::pair(device, inode) < std::pair(other.device, other.inode);
  }
};

// What tells a file's text has changed without reading it: its identity, size and the times of
// its last change of text and of anything at all. A change within one tick of the file system's
// clock that keeps the size goes unseen; an editor's save or a truncation never does.
struct FileStamp {
  FileIdentity identity;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileStamp Of(const struct stat& status) {
    return {FileIdentity::Of(status), status.st_size, status.st_mtim, status.st_ctim};
  }
  bool operator==(const FileStamp& other) const {
    return HoldsSameTextAs(other) && SameTime(changed, other.changed);
  }
  // The same file with the same text, whatever was done to its names: a link or a rename moves
  // the time of its last change of anything, not of its text.
  bool HoldsSameTextAs(const FileStamp& other) const {
    return identity == other.identity && size == other.size && SameTime(modified, other.modified);
  }

 private:
  static bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
};

}  // namespace zormel::files
