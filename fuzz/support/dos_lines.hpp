#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zormel::fuzz {

// The lines of a DOS text file, worked out byte by byte in the plainest way, to hold the fast
// reader to: CR, CR LF and LF end a line; Ctrl-Z or the end of the bytes ends the text; byte 0
// is dropped; a last line without a line end counts when it has any byte at all.
struct DosLines {
  // Every line before the first one over 32,767 characters.
  std::vector<std::string> lines;
  // Such a line follows them; reading stops there.
  bool overlong = false;

  friend bool operator==(const DosLines&, const DosLines&) = default;
};

DosLines SplitDosLines(std::string_view bytes);

}  // namespace zormel::fuzz
