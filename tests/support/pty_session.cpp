#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

extern char** environ;

namespace zormel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

const std::map<std::string, std::optional<std::string>> kTerminalEnvironment = {
    {"TERM", "xterm-256color"},
    {"LANG", "C.UTF-8"},
    {"LC_ALL", "C.UTF-8"},
    // Either would override the window size the pty reports.
    {"COLUMNS", std::nullopt},
    {"LINES", std::nullopt},
};

std::vector<std::string> ChildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::optional<std::string>> all = kTerminalEnvironment;
  for (const auto& [name, value] : changes) all[name] = value;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (!all.contains(std::string(variable.substr(0, variable.find('='))))) {
      environment.emplace_back(variable);
    }
  }
  for (const auto& [name, value] : all) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

void DefaultSignals() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    ::sigaction(signal_number, &plain, nullptr);
  }
}

void MaskSignals(bool all) {
  sigset_t mask;
  if (all) {
    ::sigfillset(&mask);
  } else {
    ::sigemptyset(&mask);
  }
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// Only async-signal-safe calls: the test process has threads.
[[noreturn]] void BecomeProgram(int terminal, const char* directory, char** argv, char** envp) {
  // Its own process group in the foreground of the terminal, as a shell's job.
  ::setpgid(0, 0);
  ::tcsetpgrp(terminal, ::getpid());  // allowed from the background while SIGTTOU is blocked
  for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
  if (terminal > 2) ::close(terminal);
  DefaultSignals();
  MaskSignals(false);
  if (::chdir(directory) == 0) ::execve(argv[0], argv, envp);
  ::_exit(127);
}

// Plays the user's shell: leads the terminal's session and starts the program as a job of
// its own, so that job control treats it as it would at a real prompt (a stop in a process
// group without a shell to continue it would be ignored). Tells `reports` the program's pid,
// then an 'S' whenever it stops; ends as the program ends, 128 + the signal for a signal.
[[noreturn]] void BecomeShell(int terminal, int reports, const char* directory, char** argv,
                              char** envp) {
  MaskSignals(true);
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  const pid_t program = ::fork();
  if (program == 0) {
    ::close(reports);
    BecomeProgram(terminal, directory, argv, envp);
  }
  ::close(terminal);
  if (program < 0) ::_exit(126);
  ::setpgid(program, program);
  const ssize_t told = ::write(reports, &program, sizeof program);
  static_cast<void>(told);
  for (;;) {
    int status = 0;
    if (::waitpid(program, &status, WUNTRACED) != program) ::_exit(126);
    if (WIFSTOPPED(status)) {
      const ssize_t stopped = ::write(reports, "S", 1);
      static_cast<void>(stopped);
    } else {
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::system_error(errno, std::generic_category(), "writing to the pty");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

using testing::AppendUtf8;
using testing::CodePoints;

PtySession::PtySession(SessionOptions options) : screen_(options.rows, options.columns) {
  std::vector<std::string> arguments = {ZORMEL_BINARY};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(options.environment);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const std::string directory = options.working_directory.empty()
                                    ? std::filesystem::current_path().string()
                                    : options.working_directory.string();

  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  int terminal = -1;
  if (::openpty(&master_, &terminal, nullptr, nullptr, &size) != 0) {
    throw std::system_error(errno, std::generic_category(), "openpty");
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(master_, &modes_at_start_);

  std::array<int, 2> reports{};
  if (::pipe2(reports.data(), O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(reports[0]);
    BecomeShell(terminal, reports[1], directory.c_str(), argv.data(), envp.data());
  }
  const int fork_error = errno;
  // Only the program holds the terminal side now, so its end is seen as the end of the output.
  ::close(terminal);
  ::close(reports[1]);
  reports_ = reports[0];
  if (child_ < 0) {
    ::close(master_);
    ::close(reports_);
    throw std::system_error(fork_error, std::generic_category(), "fork");
  }
  if (::read(reports_, &program_, sizeof program_) != sizeof program_) program_ = child_;

  screen_.AnswerTo(master_);
  reader_ = std::thread([this] { ReadOutput(); });
}

PtySession::~PtySession() {
  if (!Ended()) {
    // The program and anything it started share its process group.
    ::kill(-program_, SIGKILL);
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  ::close(reports_);
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  reader_.join();
  ::close(master_);
}

void PtySession::ReadOutput() {
  std::array<char, 4096> chunk;
  while (true) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd readable{master_, POLLIN, 0};
    // A short time-out, so that the destructor is never kept waiting.
    if (::poll(&readable, 1, 50) <= 0) continue;
    const ssize_t count = ::read(master_, chunk.data(), chunk.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    const std::lock_guard lock(mutex_);
    if (count <= 0) {
      // EIO: the terminal side has been closed by everyone.
      output_ended_ = true;
      output_arrived_.notify_all();
      return;
    }
    output_.append(chunk.data(), static_cast<std::size_t>(count));
    screen_.Feed({chunk.data(), static_cast<std::size_t>(count)});
    ++arrivals_;
    output_arrived_.notify_all();
  }
}

void PtySession::Type(std::string_view bytes) { WriteAll(master_, bytes); }

void PtySession::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  const std::lock_guard lock(mutex_);
  ::ioctl(master_, TIOCSWINSZ, &size);
  screen_.Resize(rows, columns);
}

void PtySession::WriteAsAnotherProgram(std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  screen_.Feed(bytes);
}

bool PtySession::WaitUntil(const std::function<bool()>& condition, Deadline deadline) {
  const auto end = Clock::now() + deadline;
  std::unique_lock lock(mutex_);
  while (true) {
    const std::uint64_t seen = arrivals_;
    lock.unlock();
    const bool holds = condition();
    lock.lock();
    if (holds) return true;
    // Once the program is gone and its output all taken in, nothing can change any more.
    if (output_ended_ || Clock::now() >= end) return false;
    // Conditions may also hang on things other than output (files), so look again now and then.
    output_arrived_.wait_until(lock, std::min(end, Clock::now() + std::chrono::milliseconds(100)),
                               [&] { return arrivals_ != seen; });
  }
}

bool PtySession::WaitForText(int row, int column, std::string_view text, Deadline deadline) {
  return WaitUntil(
      [&] {
        std::string shown;
        for (std::size_t offset = 0; offset < CodePoints(text); ++offset) {
          AppendUtf8(shown, CellAt(row, column + static_cast<int>(offset)).character);
        }
        return shown == text;
      },
      deadline);
}

void PtySession::Signal(int signal_number) const { ::kill(program_, signal_number); }

bool PtySession::WaitForOutput(std::string_view bytes, Deadline deadline) {
  return WaitUntil([&] { return Output().find(bytes) != std::string::npos; }, deadline);
}

bool PtySession::WaitForStop(Deadline deadline) {
  const auto end = Clock::now() + deadline;
  while (Clock::now() < end) {
    pollfd readable{reports_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (::poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) continue;
    char report = 0;
    // End of the reports: the shell has gone with the program.
    return ::read(reports_, &report, 1) == 1 && report == 'S';
  }
  return false;
}

bool PtySession::Ended() {
  if (exit_code_) return true;
  int status = 0;
  if (::waitpid(child_, &status, WNOHANG) != child_) return false;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

std::optional<int> PtySession::WaitForExit(Deadline deadline) {
  const auto end = Clock::now() + deadline;
  while (!Ended()) {
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::unique_lock lock(mutex_);
  output_arrived_.wait_until(lock, end, [&] { return output_ended_; });
  return exit_code_;
}

Cell PtySession::CellAt(int row, int column) const {
  const std::lock_guard lock(mutex_);
  return screen_.ShownAt(row, column);
}

std::string PtySession::RowText(int row) const {
  const std::lock_guard lock(mutex_);
  return screen_.RowText(row);
}

std::string PtySession::ScreenText() const {
  const std::lock_guard lock(mutex_);
  return screen_.Text();
}

std::pair<int, int> PtySession::Cursor() const {
  const std::lock_guard lock(mutex_);
  return screen_.Cursor();
}

std::string PtySession::Output() const {
  const std::lock_guard lock(mutex_);
  return output_;
}

termios PtySession::Modes() const {
  termios modes{};
  // On the pty's master side these are the modes of the terminal side.
  if (::tcgetattr(master_, &modes) != 0) {
    throw std::system_error(errno, std::generic_category(), "tcgetattr");
  }
  return modes;
}

}  // namespace zormel::e2e
