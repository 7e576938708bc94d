#pragma once

#include <filesystem>

#include "cli/removal_on_signal.hpp"

namespace zormel::cli {

// A new directory of the user's own (mode 700) under $TMPDIR, or /tmp when $TMPDIR is unset or
// holds a character that DOS names may not hold, since the program reaches files in it by DOS
// names. It is removed with everything in it at the end, also when SIGINT, SIGTERM, SIGHUP or
// SIGPIPE ends the program (see RemovalOnSignal); one at a time. Throws std::system_error when
// it cannot be made.
class PrivateDirectory {
 public:
  PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Removes it now, with everything in it; files open in it stay readable. Done before a long
  // write to standard output, so that nothing of it is left while the program waits on a pipe.
  void Remove() const { removal_.RemoveNow(); }

 private:
  // First, so that the signals are held back while the directory is made.
  RemovalOnSignal removal_;
  std::filesystem::path path_;
};

}  // namespace zormel::cli
