#include "screen/posix_terminal.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "dos/retry_on_interrupt.hpp"
#include "screen/too_small_message.hpp"

namespace zormel::screen {
namespace {

constexpr char kCtrlC = '\x03';
constexpr char kCtrlL = '\x0c';
constexpr char kCtrlZ = '\x1a';

// Something shows on the row: a glyph, or a background other than the black of a cleared
// screen.
bool ShowsSomething(const CellScreen& screen, int row) {
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = screen.At(row, column);
    if (!IsBlank(cell.code) || Background(cell.attribute) != 0) return true;
  }
  return false;
}

int PollTimeout(std::optional<std::chrono::steady_clock::duration> wait) {
  if (!wait) return -1;
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
  return static_cast<int>(std::clamp<decltype(milliseconds)>(milliseconds, 0, 60'000));
}

}  // namespace

PosixTerminal::PosixTerminal(int input_fd, int output_fd, TerminalCapabilities capabilities)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      capabilities_(std::move(capabilities)),
      writer_(capabilities_),
      decoder_(capabilities_.key_sequences, capabilities_.escape_delay),
      guard_(input_fd, output_fd),
      last_input_(Now()) {
  restore_bytes_ = capabilities_.paste_off + capabilities_.sgr0 + capabilities_.cnorm;
  guard_.SetRestoreBytes(restore_bytes_);
  const std::string take_over = capabilities_.civis + capabilities_.paste_on;
  guard_.SetTakeBackBytes(take_over);
  Write(take_over);
}

PosixTerminal::~PosixTerminal() { Restore(); }

void PosixTerminal::Restore() {
  if (restored_) return;
  restored_ = true;
  guard_.Restore();
}

void PosixTerminal::Present(const CellScreen& screen) {
  if (restored_) return;
  frame_ = screen;
  Draw();
}

void PosixTerminal::Beep() { Write(capabilities_.bel); }

Terminal::Clock::time_point PosixTerminal::Now() { return Clock::now(); }

bool PosixTerminal::BreakPressed() {
  if (!break_pressed_) {
    Wait(Clock::duration::zero());
    DecodeKeys();
  }
  return break_pressed_;
}

Key PosixTerminal::ReadKey(std::optional<Clock::duration> timeout) {
  const Clock::time_point start = Now();
  // A time-out too long to add to the clock is no limit at all.
  const std::optional<Clock::time_point> deadline =
      timeout && *timeout < Clock::time_point::max() - start ? std::optional(start + *timeout)
                                                             : std::nullopt;
  for (;;) {
    DecodeKeys();
    // A break (Ctrl+C, SIGINT, a hung-up terminal) ends every wait: it is no key, but the
    // console must see it now, not with the next key.
    if (!keys_.empty() || break_pressed_) break;
    const Clock::time_point now = Now();
    const bool timed_out = deadline && now >= *deadline;
    std::optional<Clock::duration> wait;
    if (deadline) wait = std::max(Clock::duration::zero(), *deadline - now);
    if (decoder_.Pending()) {
      // Come back when what waits for more (a lone Esc, a paste without its end) has waited
      // long enough to settle.
      const Clock::duration settle = std::max<Clock::duration>(
          Clock::duration::zero(), decoder_.SettleDelay() - (now - last_input_));
      wait = wait ? std::min(*wait, settle) : settle;
    }
    Wait(wait);
    if (timed_out) {
      DecodeKeys();
      break;
    }
  }
  if (keys_.empty()) return {};
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

PosixTerminal::Size PosixTerminal::WindowSize() const {
  winsize size{};
  if (ioctl(output_fd_, TIOCGWINSZ, &size) != 0 && ioctl(input_fd_, TIOCGWINSZ, &size) != 0) {
    size = {};
  }
  // A terminal that does not know its size (a serial line) is taken to be big enough.
  if (size.ws_col == 0 || size.ws_row == 0) return {kColumns, kRows};
  return {size.ws_col, size.ws_row};
}

void PosixTerminal::Draw() {
  if (!frame_ || restored_) return;
  const Size size = WindowSize();
  std::string bytes;
  if (size.columns < kColumns || size.rows < kMinimumRows) {
    if (message_for_ == size) return;
    bytes = capabilities_.sgr0 + capabilities_.clear;
    const std::vector<std::string> lines = TooSmallMessage(size.columns, size.rows);
    int row = 0;
    for (const std::string& line : lines) {
      if (++row > size.rows) break;
      bytes += capabilities_.CursorAddress(row, 1) + line;
    }
    message_for_ = size;
    shown_.reset();
    // Nothing typed from now on is acted on, nor what was typed and not yet taken.
    keys_.clear();
    LeaveCursorAt(std::min(row + 1, size.rows), size.rows);
  } else {
    // A terminal of 24 rows shows rows 1 to 24, all the dialogue's screens draw on; row 25 only
    // ever takes the cursor at the end, which then goes below the last row shown.
    const int last_row = std::min(size.rows, kRows);
    bytes = writer_.Frame(*frame_, shown_ ? &*shown_ : nullptr, last_row);
    message_for_.reset();
    shown_ = frame_;
    LeaveCursorAt(ShowsSomething(*frame_, last_row) ? last_row + 1 : last_row, last_row);
  }
  Write(bytes);
}

void PosixTerminal::LeaveCursorAt(int row, int last_row) {
  // A row below the frame is reached from its last row by a line feed, which scrolls a
  // terminal of just that many rows; an address beyond its last row would not.
  std::string bytes = capabilities_.paste_off + capabilities_.sgr0 + capabilities_.cnorm +
                      capabilities_.CursorAddress(std::min(row, last_row), 1) +
                      (row > last_row ? "\r\n" : "");
  if (bytes == restore_bytes_) return;
  restore_bytes_ = std::move(bytes);
  guard_.SetRestoreBytes(restore_bytes_);
}

void PosixTerminal::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = dos::RetryOnInterrupt([&] {
      // cppcheck-suppress invalidLifetime ; it takes Draw's local string for this parameter
      return write(output_fd_, bytes.data(), bytes.size());
    });
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EAGAIN) {
      pollfd output{output_fd_, POLLOUT, 0};
      poll(&output, 1, -1);
    } else {
      return;  // the terminal is gone; its hang-up ends the run through the input
    }
  }
}

void PosixTerminal::Wait(std::optional<Clock::duration> wait) {
  std::array<pollfd, 2> watched = {pollfd{input_fd_, POLLIN, 0},
                                   pollfd{guard_.wake_fd(), POLLIN, 0}};
  const int ready = poll(watched.data(), watched.size(), PollTimeout(wait));
  const TerminalGuard::Signals signals = guard_.TakeSignals();
  if (signals.interrupted) break_pressed_ = true;
  if (signals.resized || signals.continued) RedrawAll();
  if (ready > 0 && watched[0].revents != 0) TakeInput();
}

void PosixTerminal::RedrawAll() {
  shown_.reset();
  message_for_.reset();
  Draw();
}

void PosixTerminal::TakeInput() {
  std::array<char, 256> bytes{};
  const ssize_t size = read(input_fd_, bytes.data(), bytes.size());
  if (size > 0) {
    decoder_.Feed({bytes.data(), static_cast<std::size_t>(size)});
    last_input_ = Now();
  } else if (size == 0 || (errno != EINTR && errno != EAGAIN)) {
    break_pressed_ = true;
  }
}

void PosixTerminal::DecodeKeys() {
  for (Key key = decoder_.Next(Now() - last_input_); !key.empty();
       key = decoder_.Next(Now() - last_input_)) {
    if (key == Key{kCtrlC}) {
      break_pressed_ = true;
    } else if (key == Key{kCtrlL}) {
      RedrawAll();
    } else if (key == Key{kCtrlZ}) {
      // The continue that ends the stop redraws everything.
      guard_.Stop();
    } else if (!message_for_) {
      keys_.push_back(std::move(key));
    }
  }
}

}  // namespace zormel::screen
