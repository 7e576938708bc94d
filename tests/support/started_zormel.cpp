/*
 * Spawns the program and follows it by pid until it is reaped. Running and Wait share ended_ and
 * status_: whichever sees the end first keeps the status, and the pid is not waited for again,
 * since the system may reuse it.
 */
#include "support/started_zormel.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <stdexcept>
#include <string>
#include <system_error>

extern char** environ;

namespace zormel::testing {
namespace {

constexpr std::array kSentSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGKILL};

// The actions run in the child, so the test's own descriptors stay as they are.
void Give(posix_spawn_file_actions_t& actions, int fd, int standard_fd) {
  if (fd == StandardDescriptors::kClosed) {
    posix_spawn_file_actions_addclose(&actions, standard_fd);
  } else {
    posix_spawn_file_actions_adddup2(&actions, fd, standard_fd);
  }
}

}  // namespace

StartedZormel::StartedZormel(const std::vector<std::string>& arguments,
                             const StandardDescriptors& descriptors) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  Give(actions, descriptors.input, 0);
  Give(actions, descriptors.output, 1);
  Give(actions, descriptors.error, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, unblocked;
  sigemptyset(&defaults);
  for (const int signal_number : kSentSignals) sigaddset(&defaults, signal_number);
  sigemptyset(&unblocked);
  // Ignored signals and the signal mask survive exec, so both are reset here; the sets count only
  // with the flags below.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &unblocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv = {const_cast<char*>(ZORMEL_BINARY)};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int spawned =
      posix_spawn(&pid_, ZORMEL_BINARY, &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // A throwing constructor runs no destructor, so nothing is signalled with pid_ unset.
  if (spawned != 0) throw std::runtime_error("cannot start " ZORMEL_BINARY);
}

StartedZormel::~StartedZormel() {
  if (!Running()) return;
  Signal(SIGKILL);
  Wait();
}

bool StartedZormel::Running() {
  // With WNOHANG, waitpid gives 0 while the program runs.
  if (!ended_) ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
  return !ended_;
}

void StartedZormel::Signal(int signal_number) const { ::kill(pid_, signal_number); }

int StartedZormel::Wait() {
  if (!ended_) ended_ = ::waitpid(pid_, &status_, 0) == pid_;
  // Exit code 3 gives 3; an end by SIGTERM (15) gives 143.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

bool StartedZormel::HoldsOpen(const std::filesystem::path& path) const {
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
  for (std::filesystem::directory_iterator entry(fds, error), end; !error && entry != end;
       entry.increment(error)) {
    // Kept apart from `error`, so an entry that cannot be compared, such as one just closed, does
    // not end the search.
    std::error_code unreadable;
    if (std::filesystem::equivalent(entry->path(), path, unreadable)) return true;
  }
  return false;
}

}  // namespace zormel::testing
