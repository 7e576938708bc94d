#pragma once

#include <sys/stat.h>

#include <utility>

namespace zormel::rewrite::textfile {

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

}  // namespace zormel::rewrite::textfile
