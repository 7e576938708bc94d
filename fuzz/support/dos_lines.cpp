/*
 * Splits the text in one pass, with in_line telling an unfinished last line from no line at all.
 */
#include "support/dos_lines.hpp"

#include "dos/text_ops.hpp"

namespace zormel::fuzz {

DosLines SplitDosLines(std::string_view bytes) {
  DosLines result;
  std::string line;
  bool in_line = false;
  for (std::size_t at = 0; at < bytes.size() && bytes[at] != '\x1a'; ++at) {
    const char c = bytes[at];
    in_line = true;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
      result.lines.push_back(std::move(line));
      // A moved-from string has an unspecified value, so it is cleared before the next line.
      line.clear();
      in_line = false;
    } else if (c != '\0') {
      line.push_back(c);
      if (line.size() > static_cast<std::size_t>(dos::kMaxTextLength)) {
        result.overlong = true;
        return result;
      }
    }
  }
  // A lone NUL gives one empty line here; "a\r\n" adds nothing after "a".
  if (in_line) result.lines.push_back(std::move(line));
  return result;
}

}  // namespace zormel::fuzz
