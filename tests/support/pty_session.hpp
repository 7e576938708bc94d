#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/vterm_screen.hpp"

namespace zormel::e2e {

using Deadline = std::chrono::steady_clock::duration;
// Long enough for a loaded machine; waits end as soon as their condition holds.
inline constexpr Deadline kPatience = std::chrono::seconds(10);

// One screen cell as the emulator shows it, colours as PC palette numbers (0 black ... 15 white).
using Cell = testing::ShownCell;

struct SessionOptions {
  std::vector<std::string> arguments;
  // Runs the program here; the current directory when empty.
  std::filesystem::path working_directory;
  // Changes to the test's environment: a value sets the variable, nullopt removes it. TERM,
  // LANG and LC_ALL are set for an xterm in a UTF-8 locale before these apply.
  std::map<std::string, std::optional<std::string>> environment;
  int columns = 80;
  int rows = 25;
};

// The built program in a pseudo-terminal of its own, as a user at an xterm would run it from
// a shell: the pty is its controlling terminal and its standard input, output and error, and
// the program is the terminal's foreground job. Everything it
// writes is read at once by a background thread into a libvterm emulator, so the program never
// blocks on a full pty. Every wait has a deadline; the destructor kills a program still running.
// Rows and columns count from 1.
class PtySession {
 public:
  explicit PtySession(SessionOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sends bytes as the terminal sends keys: "s", "\r" Enter, "\x1b" Esc, "\x1bOP" F1,
  // "\x1b[A" Up, "\x03" Ctrl+C.
  void Type(std::string_view bytes);

  // Changes the window size; the kernel tells the program by SIGWINCH.
  void Resize(int columns, int rows);
  // Sends the program a signal, as another process would.
  void Signal(int signal_number) const;
  // Waits until the program has stopped (SIGTSTP, SIGSTOP); false when it has not after
  // `deadline` or has ended.
  bool WaitForStop(Deadline deadline = kPatience);
  // Shows bytes on the screen as if another program (the shell) had written them to the
  // terminal while this one was stopped.
  void WriteAsAnotherProgram(std::string_view bytes);

  // True as soon as `condition` holds; false when it still does not after `deadline`, or as
  // soon as the program has ended and all its output is in. The condition is tried again
  // whenever output has arrived, and at least ten times a second.
  bool WaitUntil(const std::function<bool()>& condition, Deadline deadline = kPatience);
  // The screen shows `text` (UTF-8) from this cell on.
  bool WaitForText(int row, int column, std::string_view text, Deadline deadline = kPatience);
  // Everything the program has written so far contains `bytes`.
  bool WaitForOutput(std::string_view bytes, Deadline deadline = kPatience);
  // The exit code (128 + the signal for a program killed by one), nullopt when the program is
  // still running after `deadline`. Once it has ended, all of its output has been taken in.
  std::optional<int> WaitForExit(Deadline deadline = kPatience);

  Cell CellAt(int row, int column) const;
  std::string RowText(int row) const;
  // The whole screen, one line per row, for failure messages.
  std::string ScreenText() const;
  // Every byte the program has written, escape sequences included.
  std::string Output() const;
  // The cursor, where the program left it.
  std::pair<int, int> Cursor() const;

  // The terminal's modes as the program has left them; also after it has ended.
  termios Modes() const;
  // The modes the terminal had before the program was started.
  const termios& ModesAtStart() const { return modes_at_start_; }

 private:
  void ReadOutput();
  bool Ended();

  int master_ = -1;
  pid_t child_ = -1;    // the shell that runs the program as its job
  pid_t program_ = -1;  // the program, leader of its own process group
  int reports_ = -1;    // the shell's reports: the program's pid, then 'S' for every stop
  std::optional<int> exit_code_;
  termios modes_at_start_{};

  mutable std::mutex mutex_;
  std::condition_variable output_arrived_;
  std::uint64_t arrivals_ = 0;  // counts the reads taken in, so waits see new output
  bool output_ended_ = false;
  bool stopping_ = false;
  std::string output_;
  testing::VtermScreen screen_;
  std::thread reader_;
};

}  // namespace zormel::e2e
