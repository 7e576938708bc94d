#pragma once

#include <algorithm>
#include <vector>

#include "files/file_identity.hpp"

namespace zormel::files {

// A set of files kept as one sorted array: 16 bytes a file rather than a tree node each. Files
// made one after another mostly get rising inode numbers, so an insertion mostly lands at the end.
class FileIdentitySet {
 public:
  // False when the file is in the set already.
  bool Insert(FileIdentity file) {
    const auto at = std::lower_bound(files_.begin(), files_.end(), file);
    if (at != files_.end() && *at == file) return false;
    files_.insert(at, file);
    return true;
  }

  bool Contains(FileIdentity file) const {
    return std::binary_search(files_.begin(), files_.end(), file);
  }

 private:
  std::vector<FileIdentity> files_;
};

}  // namespace zormel::files
