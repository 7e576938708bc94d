#pragma once

#include <filesystem>

namespace zormel::cli {

// A new directory of the user's own (mode 700) under $TMPDIR, or /tmp when $TMPDIR is unset or
// holds a character that DOS names may not hold, since the program reaches files in it by DOS
// names. It is removed with everything in it at the end. Throws std::system_error when it cannot
// be made.
class PrivateDirectory {
 public:
  PrivateDirectory();
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Removes it now, with everything in it; files open in it stay readable. Done before a long
  // write to a pipe, which may end the program by SIGPIPE before any destructor runs.
  void Remove() const;

 private:
  std::filesystem::path path_;
};

}  // namespace zormel::cli
