#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "screen/key.hpp"

namespace zormel::screen {

// A byte sequence a terminal sends for a key, such as terminfo's key_f1.
struct KeySequence {
  std::string bytes;
  Key key;
};

// Turns the bytes a terminal sends into PC keys. Pure: it is fed bytes and told how long the
// input has been idle, and keeps no clock of its own. Knows the function, cursor and editing
// keys of xterm (and tmux and screen, which send its forms), rxvt, the Linux console and the
// VT220, with Shift, Ctrl and Alt where the terminal tells them: xterm's modifier parameter
// (CSI 1;5D, CSI 24;2~), rxvt's small letters and $ ^ @ endings, and Esc before a key as Alt
// with it. Esc and a character is Alt with that character, Ctrl+@ (byte 0) the PC's "\0\x03",
// Backspace 8 (from 8 or 127), and UTF-8 characters of code page 437 their codes; every other
// control byte is its own code, so Ctrl+J stays 10 and only CR is Enter. A bracketed paste
// (CSI 200~ text CSI 201~) is one PastedKey of the characters a typist could have typed: CR,
// LF and CR LF each become one Enter, Tab stays, every other control character and whatever
// has no code page 437 code is left out. Whatever else it is sent, it swallows whole: an
// unknown sequence never turns into stray keys.
class KeyDecoder {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // How long an Esc waits by default for the rest of a sequence before it counts as the Esc
  // key.
  static constexpr std::chrono::milliseconds kEscapeDelay{50};
  // How long a paste may fall silent before it counts as ended without its end mark.
  static constexpr std::chrono::milliseconds kPasteDelay{2000};
  // A paste keeps at most this many of its bytes; the rest is read and left out.
  static constexpr std::size_t kMaxPastedBytes = 4096;

  // `terminal_sequences` add the terminal's own key strings; only those that start with Esc
  // are taken, since single bytes keep their fixed meaning.
  explicit KeyDecoder(std::vector<KeySequence> terminal_sequences = {},
                      Duration escape_delay = kEscapeDelay);

  void Feed(std::string_view bytes);

  // The next key from the bytes fed so far, or "" when they hold no whole key yet. `idle` is
  // the time since the last byte came: from SettleDelay() on, an unfinished sequence is
  // settled (a lone Esc is the Esc key, Esc and a character Alt with it, the rest dropped; a
  // paste ends with what it has).
  Key Next(Duration idle);

  // True while fed bytes wait for more; the caller should ask again within SettleDelay().
  bool Pending() const { return !buffer_.empty() || in_paste_; }
  Duration SettleDelay() const { return in_paste_ ? Duration(kPasteDelay) : escape_delay_; }

 private:
  // The paste once its end mark (or the settling time) has come; "" until then, and for a
  // paste of nothing a typist could have typed.
  Key NextOfPaste(Duration idle);

  std::vector<KeySequence> terminal_sequences_;
  Duration escape_delay_;
  std::string buffer_;
  bool in_paste_ = false;
  std::string pasted_;  // the paste's bytes so far, at most kMaxPastedBytes
};

}  // namespace zormel::screen
