#pragma once

#include <signal.h>

#include <filesystem>

namespace zormel::cli {

// Keeps a directory of the program's own from outliving it when SIGINT, SIGTERM, SIGHUP or
// SIGPIPE ends the program: while one lives, these signals first remove the directory it
// tracks, with the files in it, and then end the program by their default action, so that its
// exit status is still the signal's. Signals the program was started with ignored stay ignored.
// One at a time.
class RemovalOnSignal {
 public:
  // Holds the signals back until Track, so that a directory made meanwhile cannot be left
  // behind. Throws std::logic_error while another one lives.
  RemovalOnSignal();
  // Removes the directory tracked, then gives the signals back the actions they had.
  ~RemovalOnSignal();
  RemovalOnSignal(const RemovalOnSignal&) = delete;
  RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

  // From now on the signals remove `directory`, an absolute path shorter than PATH_MAX as
  // mkdtemp makes it (std::length_error for a longer one); those held back strike now.
  void Track(const std::filesystem::path& directory);

  // Removes the directory now, with the files in it (files open in it stay readable); the
  // signals then end the program without touching it.
  void RemoveNow() const;

 private:
  sigset_t mask_before_{};
};

}  // namespace zormel::cli
