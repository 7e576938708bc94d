#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zormel::e2e {

// Tells in which order files appeared in a directory under their names, by a new file or a
// rename into the name. The kernel queues the events in order, so the order holds however fast
// the program works.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const std::filesystem::path& directory);
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // The names that have appeared since the last call, oldest first.
  std::vector<std::string> NamesAppeared();

 private:
  int fd_;
};

}  // namespace zormel::e2e
