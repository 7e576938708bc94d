#pragma once

#include <cstddef>
#include <string_view>

namespace zormel::screen {

// Holds a terminal in raw mode (no echo, no line editing, no signal keys: Ctrl+C arrives as
// byte 3, Ctrl+Z as byte 26) and gives it back as it was found on every way out: the
// destructor, Restore(), SIGTERM, SIGHUP, SIGQUIT and the crash signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT), which then take their default action. SIGTSTP gives the terminal
// back before the program stops, and SIGCONT takes it again (raw mode, the take-back bytes);
// the holder is told, so that it can draw its whole screen again. SIGINT and SIGWINCH are only
// noted. Signals the program was started with ignored stay ignored. One guard at a time.
class TerminalGuard {
 public:
  static constexpr std::size_t kMaxRestoreBytes = 256;

  struct Signals {
    bool interrupted = false;  // SIGINT
    bool resized = false;      // SIGWINCH
    bool continued = false;    // SIGCONT: the terminal is ours again, its screen unknown
  };

  // Throws std::system_error when `input_fd` is not a terminal or the modes cannot be set,
  // std::logic_error while another guard holds a terminal.
  TerminalGuard(int input_fd, int output_fd);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // What to write to the output on the way out, before the modes go back; at most
  // kMaxRestoreBytes (throws std::length_error).
  void SetRestoreBytes(std::string_view bytes);
  // What to write to the output when the terminal is taken again after a stop, once raw mode
  // is back; at most kMaxRestoreBytes (throws std::length_error).
  void SetTakeBackBytes(std::string_view bytes);

  // Writes the restore bytes, then puts back the terminal modes and the signal actions found
  // at construction. Only the first call does anything.
  void Restore();

  // Stops the program as Ctrl+Z at a terminal in its usual modes does: SIGTSTP to the process
  // group, which gives the terminal back until the continue. Nothing when the program was
  // started with SIGTSTP ignored.
  void Stop() const;

  // Becomes readable when a noted signal has come, so a poll() on input can watch it too.
  int wake_fd() const { return wake_read_fd_; }

  // The noted signals that came since the last call.
  Signals TakeSignals();

 private:
  int wake_read_fd_ = -1;
  int wake_write_fd_ = -1;
  bool restored_ = false;
};

}  // namespace zormel::screen
