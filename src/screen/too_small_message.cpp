/*
 * Builds the message as a list of words, with each size kept whole, and then fills lines with
 * them, putting as many on each as the width allows.
 */
#include "screen/too_small_message.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "screen/cell_screen.hpp"

namespace zormel::screen {
namespace {

std::string Size(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

void AppendWords(std::vector<std::string>& words, std::string_view text) {
  while (!text.empty()) {
    // At the last word find returns npos, which min turns into the length of the text.
    const std::size_t blank = std::min(text.find(' '), text.size());
    words.emplace_back(text.substr(0, blank));
    text.remove_prefix(std::min(blank + 1, text.size()));
  }
}

}  // namespace

std::vector<std::string> TooSmallMessage(int columns, int rows) {
  // A size such as "80 x 24" is one word.
  std::vector<std::string> words;
  AppendWords(words, "ZORMEL needs a terminal of at least");
  words.push_back(Size(kColumns, kMinimumRows));
  AppendWords(words, "characters; this one has");
  words.push_back(Size(columns, rows) + ".");
  AppendWords(words, "Make it larger, or press Ctrl+C to leave.");
  // At least 1, since a width of 0 would keep the cutting loop below from ever ending.
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line = word;
    // At width 6 "terminal" gives the line "termin"; the rest, "al", stays open, so "of" can still
    // join it as "al of".
    while (line.size() > width) {
      lines.push_back(line.substr(0, width));
      line.erase(0, width);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace zormel::screen
