#include "screen/too_small_message.hpp"

#include <algorithm>
#include <cstddef>

#include "screen/cell_screen.hpp"

namespace zormel::screen {
namespace {

std::string Size(int columns, int rows) {
  return std::to_string(columns) + " x " + std::to_string(rows);
}

}  // namespace

std::vector<std::string> TooSmallMessage(int columns, int rows) {
  const std::vector<std::string> words = {
      "ZORMEL", "needs", "a",   "terminal", "of",  "at",
      "least",  Size(kColumns, kRows) ,     "characters;", "this", "one", "has",
      Size(columns, rows) + "."};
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
    while (line.size() > width) {
      lines.push_back(line.substr(0, width));
      line.erase(0, width);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace zormel::screen
