/*
 * Switches a terminal to raw mode and makes sure that signal handlers can undo and redo the
 * switch. The constructor copies what the handlers need into the static g_held and then installs
 * them; they write the stored bytes, change the modes, set flags and put a byte into a pipe. The
 * holder polls the pipe and collects the flags with TakeSignals. Ordinary code changes this shared
 * state only under a SignalBlock. The restore and take-back bytes must be set after construction,
 * which clears them.
 */
#include "screen/terminal_guard.hpp"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "dos/retry_on_interrupt.hpp"

namespace zormel::screen {
namespace {

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                       SIGBUS,  SIGFPE, SIGILL,  SIGABRT};
constexpr std::array kNotedSignals = {SIGINT, SIGWINCH, SIGCONT};
// The extra one is SIGTSTP, which is in neither list: 8 + 3 + 1 = 12 slots, one for each call of
// Install.
constexpr std::size_t kSignalCount = kEndingSignals.size() + kNotedSignals.size() + 1;

// Everything the signal handlers need, in static storage they can use without allocating.
struct HeldTerminal {
  int input_fd = -1;
  int output_fd = -1;
  int wake_fd = -1;
  termios saved{};
  termios raw{};
  std::array<char, TerminalGuard::kMaxRestoreBytes> restore_bytes{};
  std::size_t restore_length = 0;
  std::array<char, TerminalGuard::kMaxRestoreBytes> take_back_bytes{};
  std::size_t take_back_length = 0;
  std::array<int, kSignalCount> signals{};
  std::array<struct sigaction, kSignalCount> previous_actions{};
  // How many slots of the two arrays above are in use. Slot i of both belongs to the same signal;
  // signals left ignored take no slot.
  std::size_t installed = 0;
};

HeldTerminal g_held;
bool g_active = false;
volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
// OnStop compares this count before and after it raises the signal. g_continued could not serve,
// as it may still be set from an earlier continue.
volatile std::sig_atomic_t g_times_taken_again = 0;

// Async-signal-safe.
void WriteFully(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = dos::RetryOnInterrupt([&] { return write(fd, bytes, size); });
    // Gives up on an error, since a handler has nobody to report it to.
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe.
void PutTerminalBack() {
  WriteFully(g_held.output_fd, g_held.restore_bytes.data(), g_held.restore_length);
  tcsetattr(g_held.input_fd, TCSANOW, &g_held.saved);
}

void Wake() {
  const char wake = 0;
  // The pipe does not block. When it is full the write fails, which does no harm: it is readable
  // already, and the news is in the flags, not in the byte.
  [[maybe_unused]] const ssize_t ignored = write(g_held.wake_fd, &wake, 1);
}

// Async-signal-safe.
void TakeTerminalAgain() {
  tcsetattr(g_held.input_fd, TCSANOW, &g_held.raw);
  WriteFully(g_held.output_fd, g_held.take_back_bytes.data(), g_held.take_back_length);
  g_continued = 1;
  g_times_taken_again = g_times_taken_again + 1;
  Wake();
}

void OnEndingSignal(int signal_number) {
  // The signal may strike between a failed call and the check of its errno, so the handler must
  // leave errno as it was.
  const int saved_errno = errno;
  PutTerminalBack();
  // The action is back to the default (SA_RESETHAND); the signal is blocked while we run, so
  // it strikes with that default as soon as we return.
  raise(signal_number);
  errno = saved_errno;
}

void OnNotedSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGINT) {
    g_interrupted = 1;
    Wake();
  } else if (signal_number == SIGWINCH) {
    g_resized = 1;
    Wake();
  } else {
    // Also after a SIGSTOP, which gave us no chance to hand the terminal back.
    TakeTerminalAgain();
  }
  errno = saved_errno;
}

// The shell gets its terminal back before we stop; SIGCONT takes it again.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  PutTerminalBack();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(signal_number, &stop, &ours);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal_number);
  // The signal is blocked while its own handler runs; without this, raise would only leave it
  // pending and the stop would come after the handler had returned.
  sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  // Stops here until SIGCONT, whose handler takes the terminal again before raise returns. A
  // process group without a shell to continue it is not stopped at all; then nobody else
  // takes the terminal again.
  const std::sig_atomic_t taken_before = g_times_taken_again;
  raise(signal_number);
  sigaction(signal_number, &ours, nullptr);
  // An unchanged count means that the SIGCONT handler did not run, which is also so when SIGCONT
  // was ignored at the start and Install passed it over.
  if (g_times_taken_again == taken_before) TakeTerminalAgain();
  errno = saved_errno;
}

// Keeps the guarded signals away while the state they read changes.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : kEndingSignals) sigaddset(&blocked, signal_number);
    for (int signal_number : kNotedSignals) sigaddset(&blocked, signal_number);
    sigaddset(&blocked, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  // Puts back the mask found, so signals the caller had already blocked stay blocked. Those that
  // came meanwhile are delivered now.
  ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction previous {};
  sigaction(signal_number, nullptr, &previous);
  // nohup and friends start us with signals ignored on purpose.
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  // Recording after the sigaction call is fine only because the constructor holds a SignalBlock:
  // no handler can run before its slot is filled.
  g_held.signals[g_held.installed] = signal_number;
  g_held.previous_actions[g_held.installed] = previous;
  ++g_held.installed;
}

std::system_error LastError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TerminalGuard::TerminalGuard(int input_fd, int output_fd) {
  if (g_active) throw std::logic_error("another TerminalGuard holds a terminal");
  termios saved{};
  if (tcgetattr(input_fd, &saved) != 0) throw LastError("tcgetattr");
  std::array<int, 2> wake{};
  // Non-blocking, so that Wake cannot hang inside a handler and the drain in TakeSignals ends once
  // the pipe is empty.
  if (pipe2(wake.data(), O_NONBLOCK | O_CLOEXEC) != 0) throw LastError("pipe2");
  wake_read_fd_ = wake[0];
  wake_write_fd_ = wake[1];

  // From here to the end of the constructor signals wait, so none finds the terminal raw with
  // g_held half filled or the handlers missing.
  SignalBlock block;
  termios raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(input_fd, TCSANOW, &raw) != 0) {
    // Taken before the closes, which may change errno. They are done by hand because a constructor
    // that throws gets no destructor call.
    const std::system_error error = LastError("tcsetattr");
    close(wake_read_fd_);
    close(wake_write_fd_);
    throw error;
  }
  g_held = HeldTerminal{};
  g_held.input_fd = input_fd;
  g_held.output_fd = output_fd;
  g_held.wake_fd = wake_write_fd_;
  g_held.saved = saved;
  g_interrupted = 0;
  g_resized = 0;
  g_held.raw = raw;
  g_continued = 0;
  for (int signal_number : kEndingSignals) Install(signal_number, OnEndingSignal, SA_RESETHAND);
  // SA_RESTART lets interrupted reads and writes resume; the holder learns of the signal through
  // the pipe.
  for (int signal_number : kNotedSignals) Install(signal_number, OnNotedSignal, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);
  g_active = true;
}

TerminalGuard::~TerminalGuard() {
  // Must come before the closes: until the old actions are back, a handler may still write to the
  // pipe.
  Restore();
  close(wake_read_fd_);
  close(wake_write_fd_);
}

void TerminalGuard::SetRestoreBytes(std::string_view bytes) {
  if (bytes.size() > kMaxRestoreBytes) throw std::length_error("restore bytes too long");
  // Keeps a handler from seeing the new bytes with the old length. The size check comes first, so
  // a refused string leaves the old one in place.
  SignalBlock block;
  std::memcpy(g_held.restore_bytes.data(), bytes.data(), bytes.size());
  g_held.restore_length = bytes.size();
}

void TerminalGuard::SetTakeBackBytes(std::string_view bytes) {
  if (bytes.size() > kMaxRestoreBytes) throw std::length_error("take-back bytes too long");
  SignalBlock block;
  std::memcpy(g_held.take_back_bytes.data(), bytes.data(), bytes.size());
  g_held.take_back_length = bytes.size();
}

void TerminalGuard::Restore() {
  if (restored_) return;
  restored_ = true;
  SignalBlock block;
  PutTerminalBack();
  for (std::size_t i = 0; i < g_held.installed; ++i) {
    sigaction(g_held.signals[i], &g_held.previous_actions[i], nullptr);
  }
  g_held.installed = 0;
  g_active = false;
}

void TerminalGuard::Stop() const {
  struct sigaction stop {};
  sigaction(SIGTSTP, nullptr, &stop);
  // After Restore the handler is no longer OnStop either, so nothing is sent then.
  if (stop.sa_handler == OnStop) kill(0, SIGTSTP);
}

TerminalGuard::Signals TerminalGuard::TakeSignals() {
  SignalBlock block;
  std::array<char, 64> drained{};
  // Ends when the empty pipe makes read fail: 100 waiting bytes take reads of 64 and 36 and a
  // third that fails. The flags tell only that a signal came, so two resizes are reported as one.
  while (read(wake_read_fd_, drained.data(), drained.size()) > 0) {
  }
  const Signals signals{g_interrupted != 0, g_resized != 0, g_continued != 0};
  g_interrupted = 0;
  g_resized = 0;
  g_continued = 0;
  return signals;
}

}  // namespace zormel::screen
