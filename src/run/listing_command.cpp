#include "run/listing_command.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "dos/failure.hpp"
#include "dos/retry_on_interrupt.hpp"
#include "files/unique_fd.hpp"

namespace zormel::run {
namespace {

using dos::ErrorNumber;
using dos::Failure;

constexpr std::string_view kListingCommand = "DIR *.* > PELTOX.WRK";
// Where a name is looked for when PATH is not set, as execvp does.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";
// Often enough that a break looks instant to the user.
constexpr int kPollMilliseconds = 40;

// The signals that end this program or break off its run. Neither the terminal nor a kill of
// our process group reaches the interpreter's group, so they must end it from here.
constexpr std::array kPassedOnSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler reads, in static storage: one interpreter runs at a time.
static_assert(std::atomic<pid_t>::is_always_lock_free);
std::atomic<pid_t> g_interpreter_group{0};
std::array<struct sigaction, kPassedOnSignals.size()> g_found_actions{};
std::array<bool, kPassedOnSignals.size()> g_installed{};

// Async-signal-safe.
void KillInterpreterThenHandOn(int signal_number) {
  const int saved_errno = errno;
  if (const pid_t group = g_interpreter_group.load(); group > 0) kill(-group, SIGKILL);
  for (std::size_t i = 0; i < kPassedOnSignals.size(); ++i) {
    if (kPassedOnSignals[i] == signal_number)
      sigaction(signal_number, &g_found_actions[i], nullptr);
  }
  // Blocked while we run, so it strikes with the action found as soon as we return: the terminal
  // guard's, or the default end.
  raise(signal_number);
  errno = saved_errno;
}

// Holds the passed-on signals back, so that none comes between the start of the interpreter and
// the record of its group, or while the record goes.
class PassedOnSignalsBlocked {
 public:
  PassedOnSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : kPassedOnSignals) sigaddset(&blocked, signal_number);
    pthread_sigmask(SIG_BLOCK, &blocked, &before_);
  }
  ~PassedOnSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  PassedOnSignalsBlocked(const PassedOnSignalsBlocked&) = delete;
  PassedOnSignalsBlocked& operator=(const PassedOnSignalsBlocked&) = delete;

  // The mask before the block: the interpreter's.
  const sigset_t& before() const { return before_; }

 private:
  sigset_t before_;
};

// While it lives, the passed-on signals kill the interpreter's group and then take their course.
// Made and ended while they are held back.
class SignalsKillGroup {
 public:
  explicit SignalsKillGroup(pid_t group) {
    g_interpreter_group = group;
    struct sigaction action {};
    action.sa_handler = KillInterpreterThenHandOn;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kPassedOnSignals) sigaddset(&action.sa_mask, signal_number);
    for (std::size_t i = 0; i < kPassedOnSignals.size(); ++i) {
      sigaction(kPassedOnSignals[i], nullptr, &g_found_actions[i]);
      // nohup and friends start us with signals ignored on purpose.
      g_installed[i] = g_found_actions[i].sa_handler != SIG_IGN;
      if (g_installed[i]) sigaction(kPassedOnSignals[i], &action, nullptr);
    }
  }
  ~SignalsKillGroup() {
    for (std::size_t i = 0; i < kPassedOnSignals.size(); ++i) {
      if (g_installed[i]) sigaction(kPassedOnSignals[i], &g_found_actions[i], nullptr);
    }
    g_interpreter_group = 0;
  }
  SignalsKillGroup(const SignalsKillGroup&) = delete;
  SignalsKillGroup& operator=(const SignalsKillGroup&) = delete;
};

// How the interpreter is started, whichever file it turns out to be: its arguments, /dev/null on
// 0 to 2, a process group of its own and the signal mask it is to have.
class InterpreterStart {
 public:
  InterpreterStart(const std::string& interpreter, const sigset_t& signal_mask)
      : arguments_{interpreter, "/C", std::string(kListingCommand)} {
    posix_spawn_file_actions_init(&actions_);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      if (error_ == 0) {
        error_ = posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null",
                                                  fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
      }
    }
    posix_spawnattr_init(&attributes_);
    // The default action for the signals this program ignores for itself: a write past the
    // file-size limit must fail here, not end the program, but the interpreter is not ours.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &signal_mask);
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~InterpreterStart() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  InterpreterStart(const InterpreterStart&) = delete;
  InterpreterStart& operator=(const InterpreterStart&) = delete;

  // 0, or the error number of the system's refusal.
  int Spawn(const std::string& file, pid_t& pid) {
    if (error_ != 0) return error_;
    std::array<char*, 4> argv = {arguments_[0].data(), arguments_[1].data(), arguments_[2].data(),
                                 nullptr};
    return posix_spawn(&pid, file.c_str(), &actions_, &attributes_, argv.data(), environ);
  }

 private:
  std::array<std::string, 3> arguments_;
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  int error_ = 0;
};

// As execvp looks, but only in the absolute directories of PATH: an empty or relative entry
// would mean the menu directory, where anything may stand.
int SpawnFromSearchPath(InterpreterStart& start, const std::string& name, pid_t& pid) {
  const char* search_path = std::getenv("PATH");
  std::string_view directories = search_path != nullptr ? search_path : kDefaultSearchPath;
  int refusal = ENOENT;
  for (;;) {
    const std::size_t colon = directories.find(':');
    if (const std::string_view directory = directories.substr(0, colon);
        directory.starts_with('/')) {
      const int error = start.Spawn(std::string(directory) + "/" + name, pid);
      // A file there that cannot be started is told, unless a later directory has one that can.
      if (error == EACCES) {
        refusal = EACCES;
      } else if (error != ENOENT && error != ENOTDIR) {
        return error;
      }
    }
    if (colon == std::string_view::npos) return refusal;
    directories.remove_prefix(colon + 1);
  }
}

int SpawnInterpreter(InterpreterStart& start, const std::string& interpreter, pid_t& pid) {
  if (interpreter.find('/') != std::string::npos) return start.Spawn(interpreter, pid);
  if (interpreter.empty()) return ENOENT;
  return SpawnFromSearchPath(start, interpreter, pid);
}

// The interpreter from its start to its reap. When the wait for it is cut short, its group is
// killed: its work is of no use then.
class RunningInterpreter {
 public:
  explicit RunningInterpreter(const std::string& interpreter) {
    const PassedOnSignalsBlocked blocked;
    InterpreterStart start(interpreter, blocked.before());
    if (const int error = SpawnInterpreter(start, interpreter, pid_); error != 0) {
      throw Failure(error == ENOMEM || error == EAGAIN ? ErrorNumber::kOutOfMemory
                                                       : ErrorNumber::kIllegalFunctionCall,
                    dos::SystemRefusal{error, dos::FileOperation::kOpenForReading});
    }
    signals_.emplace(pid_);
  }
  ~RunningInterpreter() {
    // SIGKILL, so that an interpreter that catches or ignores signals ends too, and the reap
    // cannot hang.
    if (!ended_) kill(-pid_, SIGKILL);
    {
      const PassedOnSignalsBlocked blocked;
      signals_.reset();
    }
    // Only now: until the reap the group's number stays the interpreter's, so no kill of it can
    // reach another process.
    dos::RetryOnInterrupt([&] { return waitpid(pid_, nullptr, 0); });
  }
  RunningInterpreter(const RunningInterpreter&) = delete;
  RunningInterpreter& operator=(const RunningInterpreter&) = delete;

  void Wait(const std::function<void()>& while_waiting) {
    // Readable as soon as the interpreter ends. Without one (-1, which poll passes over) every
    // round lasts its full time.
    // (glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage, so the call is made
    // directly.)
    const files::UniqueFd ending(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    while (!HasEnded()) {
      while_waiting();
      pollfd watched{ending.get(), POLLIN, 0};
      poll(&watched, 1, kPollMilliseconds);
    }
  }

 private:
  bool HasEnded() {
    siginfo_t info{};
    // Looked at, not reaped (WNOWAIT), for the sake of the group's number.
    if (waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      ended_ = info.si_pid == pid_;
    } else {
      // Reaped already: SIGCHLD is ignored.
      ended_ = errno == ECHILD;
    }
    return ended_;
  }

  pid_t pid_ = 0;
  bool ended_ = false;
  std::optional<SignalsKillGroup> signals_;
};

}  // namespace

void RunListingCommand(const std::string& interpreter, const std::function<void()>& while_waiting) {
  RunningInterpreter running(interpreter);
  running.Wait(while_waiting);
}

}  // namespace zormel::run
