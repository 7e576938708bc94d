#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zormel::testing {

// The standard descriptors of a started program: descriptors of the test's own, which it gets
// as 0, 1 and 2, or kClosed for one it starts without.
struct StandardDescriptors {
  static constexpr int kClosed = -1;
  int input = kClosed;
  int output = kClosed;
  int error = kClosed;
};

// The built zormel, started in the current directory and left running, so that a test can
// watch and signal it while it works. It starts with the default action for every signal the
// test may send and none of them blocked, whatever the test process does with them. A run not
// waited for is killed and reaped at the end.
class StartedZormel {
 public:
  StartedZormel(const std::vector<std::string>& arguments, const StandardDescriptors& descriptors);
  ~StartedZormel();
  StartedZormel(const StartedZormel&) = delete;
  StartedZormel& operator=(const StartedZormel&) = delete;

  // False once it has ended.
  bool Running();
  void Signal(int signal_number) const;
  // Whether it holds `path` open now (an entry of /proc/PID/fd leads there).
  bool HoldsOpen(const std::filesystem::path& path) const;
  // Waits for its end: the exit code as a shell gives it, 128 + n after signal n.
  int Wait();

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace zormel::testing
