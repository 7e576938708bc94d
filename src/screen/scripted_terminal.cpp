/*
 * Plays a prepared queue of keys and breaks to the code under test. The Type methods append to
 * script_, and ReadKey takes events from its front, moving now_ forward itself instead of
 * sleeping. Present only records the last frame and counts the calls.
 */
#include "screen/scripted_terminal.hpp"

#include <stdexcept>
#include <utility>

#include "screen/key_decoder.hpp"

namespace zormel::screen {

// arrival counts from the clock's epoch, not from the previous key; without one the key is ready
// at once.
void ScriptedTerminal::Type(Key key, std::optional<Clock::duration> arrival) {
  script_.push_back(Event{std::move(key), arrival});
}

void ScriptedTerminal::TypeText(std::string_view keys) {
  for (const char c : keys) Type(Key(1, c));
}

void ScriptedTerminal::TypeBytes(std::string_view bytes) {
  // Decoded up front, so an escape sequence such as "\x1b[23~" is queued as one key, not five.
  KeyDecoder decoder;
  decoder.Feed(bytes);
  for (Key key = decoder.Next(KeyDecoder::kEscapeDelay); !key.empty();
       key = decoder.Next(KeyDecoder::kEscapeDelay)) {
    Type(std::move(key));
  }
}

void ScriptedTerminal::TypeBreak(std::optional<Clock::duration> arrival) {
  script_.push_back(Event{Key{}, arrival, true});
}

void ScriptedTerminal::Present(const CellScreen& screen) {
  last_frame_ = screen;
  ++presents_;
}

Key ScriptedTerminal::ReadKey(std::optional<Clock::duration> timeout) {
  if (script_.empty()) {
    // Nothing more can arrive, so a read without a timeout would never return.
    if (!timeout) throw std::logic_error("script ran out of keys");
    now_ += *timeout;
    return {};
  }
  const std::optional<Clock::duration>& arrival = script_.front().arrival;
  if (arrival && Clock::time_point{} + *arrival > now_) {
    const Clock::time_point arrives = Clock::time_point{} + *arrival;
    // With a key due at 300 ms and timeouts of 100, two reads from 0 return empty and the third
    // delivers it at 300.
    if (timeout && now_ + *timeout < arrives) {
      now_ += *timeout;
      return {};
    }
    now_ = arrives;
  }
  return Deliver();
}

Key ScriptedTerminal::Deliver() {
  Event event = std::move(script_.front());
  script_.pop_front();
  // A break comes back as an empty key, just like a timeout; the flag tells them apart.
  if (event.is_break) break_pressed_ = true;
  return std::move(event.key);
}

std::string RowText(const CellScreen& screen, int row, int first_column, int last_column) {
  std::string text;
  for (int column = first_column; column <= last_column; ++column) {
    text += static_cast<char>(screen.At(row, column).code);
  }
  return text;
}

std::string ForegroundMap(const CellScreen& screen, int row, int first_column, int last_column) {
  static constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string map;
  for (int column = first_column; column <= last_column; ++column) {
    // One digit for each column, so attribute 0x4E gives 'E'.
    map += kHexDigits[static_cast<std::size_t>(Foreground(screen.At(row, column).attribute))];
  }
  return map;
}

}  // namespace zormel::screen
