#pragma once

#include <sys/stat.h>

#include <compare>

namespace zormel::rewrite::textfile {

// What makes a file the same file, whatever names lead to it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity Of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
  auto operator<=>(const FileIdentity&) const = default;
};

}  // namespace zormel::rewrite::textfile
