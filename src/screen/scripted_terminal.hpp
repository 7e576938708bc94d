#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "screen/cell_screen.hpp"
#include "screen/key.hpp"
#include "screen/terminal.hpp"

namespace zormel::screen {

// A terminal for tests: it plays a script of keys against a virtual clock, so a timed pause
// takes no real time, and it records what the program showed and rang.
class ScriptedTerminal : public Terminal {
 public:
  // Adds a key to the script. Without an arrival time (counted from the start of the clock) it
  // is there as soon as it is read for; a key with one is read no earlier than then.
  void Type(Key key, std::optional<Clock::duration> arrival = std::nullopt);
  // Adds each character of the text as a key of its own, arriving at once.
  void TypeText(std::string_view keys);
  // Adds the keys that the bytes a terminal sends make, decoded as a real terminal's input is
  // when the typing then stops, arriving at once.
  void TypeBytes(std::string_view bytes);
  // Adds Ctrl+Break to the script: reading it sets BreakPressed and the read gives "".
  void TypeBreak(std::optional<Clock::duration> arrival = std::nullopt);
  // Ctrl+Break at this moment.
  void PressBreak() { break_pressed_ = true; }

  void Present(const CellScreen& screen) override;
  void Beep() override { ++beeps_; }
  // A wait without a limit past the end of the script throws std::logic_error, so a test that
  // forgot a key fails instead of hanging. A limited wait runs the clock on instead.
  Key ReadKey(std::optional<Clock::duration> timeout) override;
  Clock::time_point Now() override { return now_; }
  bool BreakPressed() override { return break_pressed_; }
  void Restore() override { ++restores_; }

  int presents() const { return presents_; }
  // The last frame presented (all blank before the first).
  const CellScreen& last_frame() const { return last_frame_; }
  int beeps() const { return beeps_; }
  int restores() const { return restores_; }
  std::size_t keys_left() const { return script_.size(); }
  // Virtual time since the start.
  Clock::duration elapsed() const { return now_ - Clock::time_point{}; }

 private:
  struct Event {
    Key key;
    std::optional<Clock::duration> arrival;
    bool is_break = false;
  };

  Key Deliver();

  std::deque<Event> script_;
  Clock::time_point now_{};
  CellScreen last_frame_;
  int presents_ = 0;
  int beeps_ = 0;
  int restores_ = 0;
  bool break_pressed_ = false;
};

// The character codes of the cells first_column to last_column of a row, as a text.
std::string RowText(const CellScreen& screen, int row, int first_column = 1,
                    int last_column = kColumns);

// The character colours of the cells first_column to last_column of a row, one hexadecimal
// digit a cell ("EEB" for yellow, yellow, light cyan).
std::string ForegroundMap(const CellScreen& screen, int row, int first_column, int last_column);

}  // namespace zormel::screen
