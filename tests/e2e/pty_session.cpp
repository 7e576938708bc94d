/*
 * Runs the built program on a pseudo-terminal and lets a test act as its user. The constructor
 * forks the program onto the terminal side, then starts a thread that reads the master side,
 * appends the raw bytes to a log and feeds them to a libvterm screen. The test thread types,
 * resizes and signals, and waits on a condition variable until the log or the screen shows what it
 * expects. One mutex guards log, screen, size and arrival counter; it is not recursive, so code
 * that holds it must not call the public readers.
 */
#include "e2e/pty_session.hpp"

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

#include "e2e/cga_colour.hpp"

extern char** environ;

namespace zormel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// An empty optional means the variable is removed from the child's environment, not set to an
// empty text.
const std::map<std::string, std::optional<std::string>> kTerminalEnvironment = {
    {"TERM", "xterm-256color"},
    {"LANG", "C.UTF-8"},
    {"LC_ALL", "C.UTF-8"},
    // Either would override the window size the pty reports.
    {"COLUMNS", std::nullopt},
    {"LINES", std::nullopt},
};

// Caller changes override the terminal defaults, and both override what the test process
// inherited. An inherited variable is copied only if its name is not in the merged map, so no such
// name appears twice. With COMSPEC mapped to nullopt, the inherited COMSPEC is dropped and nothing
// replaces it.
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

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged. The closing null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// For example, U+2554 takes the three-byte branch and becomes E2 95 94.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Counts the bytes that are not continuation bytes (10xxxxxx): a space and four three-byte box
// characters are 13 bytes but 5 code points.
std::size_t CodePoints(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Only async-signal-safe calls: the test process has threads.
[[noreturn]] void BecomeProgram(int terminal, const char* directory, char** argv, char** envp) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
  // If the terminal already is descriptor 0, 1 or 2, closing it would take away a standard stream.
  if (terminal > 2) ::close(terminal);
  // Ignored signals and the signal mask survive execve, so both are reset; otherwise the program
  // would inherit the test runner's settings. The calls for SIGKILL and SIGSTOP fail, which
  // changes nothing.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    ::sigaction(signal_number, &plain, nullptr);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // execve returns only on failure. Both failures end in exit code 127, through _exit so that the
  // parent's exit handlers do not run in the child.
  if (::chdir(directory) == 0) ::execve(argv[0], argv, envp);
  ::_exit(127);
}

// A write may take only part of the bytes, so the rest is offered again until none is left.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::system_error(errno, std::generic_category(), "writing to the pty");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The emulator's answers to the program's queries (cursor position, device attributes).
void AnswerProgram(const char* bytes, std::size_t length, void* master) {
  const int fd = *static_cast<int*>(master);
  const ssize_t ignored = ::write(fd, bytes, length);
  static_cast<void>(ignored);
}

}  // namespace

PtySession::PtySession(SessionOptions options) : rows_(options.rows), columns_(options.columns) {
  std::vector<std::string> arguments = {ZORMEL_BINARY};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  // Everything that allocates is prepared before the fork, because the child may not use the heap
  // safely there.
  std::vector<std::string> environment = ChildEnvironment(options.environment);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const std::string directory = options.working_directory.empty()
                                    ? std::filesystem::current_path().string()
                                    : options.working_directory.string();

  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  int terminal = -1;
  if (::openpty(&master_, &terminal, nullptr, nullptr, &size) != 0) {
    throw std::system_error(errno, std::generic_category(), "openpty");
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::tcgetattr(master_, &modes_at_start_);

  child_ = ::fork();
  if (child_ == 0) BecomeProgram(terminal, directory.c_str(), argv.data(), envp.data());
  // Saved at once, since the close below may overwrite errno.
  const int fork_error = errno;
  // Only the program holds the terminal side now, so its end is seen as the end of the output.
  ::close(terminal);
  if (child_ < 0) {
    ::close(master_);
    throw std::system_error(fork_error, std::generic_category(), "fork");
  }

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  // The callback keeps the address of master_, so the session must stay at the same place in
  // memory while the emulator lives.
  vterm_output_set_callback(vterm_, AnswerProgram, &master_);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
  // Started last: from here on the emulator is shared and needs the mutex.
  reader_ = std::thread([this] { ReadOutput(); });
}

PtySession::~PtySession() {
  if (!Ended()) {
    // The program and anything it started share its process group.
    ::kill(-child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The reader uses both the descriptor and the emulator, so it must have finished before either
  // is released.
  reader_.join();
  ::close(master_);
  vterm_free(vterm_);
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
    // Taken only after the blocking calls, so that waiting for output never holds up the test
    // thread. Log, screen and counter then change together.
    const std::lock_guard lock(mutex_);
    if (count <= 0) {
      // EIO: the terminal side has been closed by everyone.
      output_ended_ = true;
      output_arrived_.notify_all();
      return;
    }
    output_.append(chunk.data(), static_cast<std::size_t>(count));
    vterm_input_write(vterm_, chunk.data(), static_cast<std::size_t>(count));
    ++arrivals_;
    output_arrived_.notify_all();
  }
}

void PtySession::Type(std::string_view bytes) { WriteAll(master_, bytes); }

void PtySession::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // Held across both changes, so the reader cannot feed output drawn for the new size into an
  // emulator that still has the old one.
  const std::lock_guard lock(mutex_);
  ::ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

bool PtySession::WaitUntil(const std::function<bool()>& condition, Deadline deadline) {
  const auto end = Clock::now() + deadline;
  std::unique_lock lock(mutex_);
  while (true) {
    // Noted before the condition runs: output that arrives during the check makes the counter
    // differ, and the wait below returns at once instead of missing it.
    const std::uint64_t seen = arrivals_;
    // Conditions call Output or CellAt, which lock the same mutex.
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
        // Compares one cell per code point: a seven-character text at column 64 covers columns 64
        // to 70. A position beyond the screen edge throws out_of_range from CellAt rather than
        // counting as a mismatch.
        for (std::size_t offset = 0; offset < CodePoints(text); ++offset) {
          AppendUtf8(shown, CellAt(row, column + static_cast<int>(offset)).character);
        }
        return shown == text;
      },
      deadline);
}

// Goes to the program alone, not to its process group, so children get the signal only if the
// program passes it on.
void PtySession::Signal(int signal_number) const { ::kill(child_, signal_number); }

// Searches the log from the very start, so bytes written before the call count too.
bool PtySession::WaitForOutput(std::string_view bytes, Deadline deadline) {
  return WaitUntil([&] { return Output().find(bytes) != std::string::npos; }, deadline);
}

bool PtySession::Ended() {
  // A child can be reaped only once, so its status is kept. A program killed by SIGTERM (15) gives
  // 128 + 15 = 143.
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
  // Exit can be noticed before the last output is read, so this waits for the end of the output
  // too. If the deadline passes first, the exit code is still returned.
  std::unique_lock lock(mutex_);
  output_arrived_.wait_until(lock, end, [&] { return output_ended_; });
  return exit_code_;
}

// Rows and columns count from 1, as on the terminal; libvterm counts from 0.
Cell PtySession::CellAt(int row, int column) const {
  const std::lock_guard lock(mutex_);
  VTermScreenCell shown{};
  if (row < 1 || row > rows_ || column < 1 || column > columns_ ||
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &shown) == 0) {
    throw std::out_of_range("no cell at row " + std::to_string(row) + ", column " +
                            std::to_string(column));
  }
  Cell cell;
  cell.character = shown.chars[0] == 0 ? U' ' : static_cast<char32_t>(shown.chars[0]);
  cell.foreground = CgaColour(shown.fg, 7);
  cell.background = CgaColour(shown.bg, 0);
  // Terminals show the eight dark colours in bold as their bright partners.
  if (shown.attrs.bold && cell.foreground < 8) cell.foreground += 8;
  // Swapped after the bold step, so bold colour 7 in reverse video becomes background 15.
  if (shown.attrs.reverse) std::swap(cell.foreground, cell.background);
  cell.blink = shown.attrs.blink != 0;
  return cell;
}

std::string PtySession::RowText(int row) const {
  int columns;
  {
    // Released before the loop, because CellAt locks again for each cell. The text is therefore no
    // single snapshot: output arriving meanwhile can mix two frames.
    const std::lock_guard lock(mutex_);
    columns = columns_;
  }
  std::string text;
  for (int column = 1; column <= columns; ++column) AppendUtf8(text, CellAt(row, column).character);
  return text;
}

std::string PtySession::ScreenText() const {
  int rows;
  {
    const std::lock_guard lock(mutex_);
    rows = rows_;
  }
  std::string text;
  for (int row = 1; row <= rows; ++row) text += RowText(row) + "\n";
  return text;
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
