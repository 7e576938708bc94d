#pragma once

#include <chrono>
#include <optional>

#include "screen/cell_screen.hpp"
#include "screen/key.hpp"

namespace zormel::screen {

// What the console needs of a real (or pretend) terminal: show a frame, read keys with a time
// limit, ring the bell, tell the time. Implementations: the POSIX terminal and a scripted one
// for tests, whose clock is virtual.
class Terminal {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Terminal() = default;

  // Makes the terminal show exactly these cells.
  virtual void Present(const CellScreen& screen) = 0;

  // Rings the bell.
  virtual void Beep() = 0;

  // The next key, waiting at most `timeout` for it (no limit when nullopt, none when zero).
  // Returns "" when no key came in time.
  virtual Key ReadKey(std::optional<Clock::duration> timeout) = 0;

  virtual Clock::time_point Now() = 0;

  // True once Ctrl+C (the terminal's Ctrl+Break) has been pressed; it is never returned as a key.
  virtual bool BreakPressed() = 0;

  // Gives the terminal back to the shell; idempotent. The real terminal restores its modes and
  // puts the cursor below the last screen, which stays visible.
  virtual void Restore() {}
};

}  // namespace zormel::screen
