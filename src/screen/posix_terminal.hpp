#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string_view>

#include "screen/key_decoder.hpp"
#include "screen/screen_writer.hpp"
#include "screen/terminal.hpp"
#include "screen/terminal_capabilities.hpp"
#include "screen/terminal_guard.hpp"

namespace zormel::screen {

// The real terminal: keys from `input_fd`, the screen on `output_fd` (both usually /dev/tty),
// drawn on the terminal's normal screen so that the last frame stays in view after the end.
// The cursor is hidden and bracketed paste is on while it runs. A terminal of 24 rows shows
// rows 1 to 24 of the frame. A terminal smaller than 80 x 24 shows a message instead of the
// frame until it is resized to fit, and the keys typed meanwhile are dropped, since nobody
// could see what they would do; every resize redraws the whole frame, and so do Ctrl+L and a
// continue after a stop (Ctrl+Z typed, SIGTSTP). Ctrl+L and Ctrl+Z are no keys. Ctrl+C and
// SIGINT count as Ctrl+Break, also while the terminal is too small, and so does input that
// has ended (the terminal hung up).
class PosixTerminal final : public Terminal {
 public:
  // Takes the terminal over at once (see TerminalGuard). The size is the output's, or the
  // input's when the output is no terminal. Throws std::system_error when `input_fd` is not a
  // terminal, std::logic_error while another PosixTerminal is alive.
  PosixTerminal(int input_fd, int output_fd, TerminalCapabilities capabilities);
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  // Writes the changes since the last frame in one write().
  void Present(const CellScreen& screen) override;
  void Beep() override;
  Key ReadKey(std::optional<Clock::duration> timeout) override;
  Clock::time_point Now() override;
  // Also takes in what has been typed meanwhile, so Ctrl+C counts before it is read.
  bool BreakPressed() override;

  // Gives the terminal back as it was found: bracketed paste off, colours reset, cursor shown
  // and put at the start of row 25 (below it when the frame shows something there; on a
  // terminal of 24 rows the same with row 24; below the message when that is up), modes
  // restored, so what is written next appears on a sane terminal and the frame's
  // rows are not scrolled. Idempotent; afterwards Present draws nothing. Keys can still be read.
  void Restore() override;

 private:
  struct Size {
    int columns;
    int rows;
    friend bool operator==(const Size&, const Size&) = default;
  };

  Size WindowSize() const;
  void Draw();
  // Keeps the way out (and the way into a stop) leaving the cursor below what is shown: at the
  // start of `row`, or on a new line below `last_row`, the terminal's last row shown, when
  // `row` lies beyond it.
  void LeaveCursorAt(int row, int last_row);
  void RedrawAll();
  void Write(std::string_view bytes);
  void Wait(std::optional<Clock::duration> wait);
  void TakeInput();
  void DecodeKeys();

  int input_fd_;
  int output_fd_;
  TerminalCapabilities capabilities_;
  ScreenWriter writer_;
  KeyDecoder decoder_;
  TerminalGuard guard_;
  std::optional<CellScreen> frame_;  // the last one presented
  std::optional<CellScreen> shown_;  // what the terminal shows, when it is a frame
  std::optional<Size> message_for_;  // the too-small message is up for this size
  std::string restore_bytes_;
  std::deque<Key> keys_;
  Clock::time_point last_input_;
  bool break_pressed_ = false;
  bool restored_ = false;
};

}  // namespace zormel::screen
