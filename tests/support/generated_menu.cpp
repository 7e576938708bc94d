/*
 * Builds the text line by line from one seeded sequence of draws, so the same arguments give the
 * same menu, and a draw added, dropped or moved shifts the choices after it.
 */
#include "support/generated_menu.hpp"

#include <algorithm>
#include <random>

namespace zormel::testing {

std::string GeneratedMenu(unsigned seed, int lines, bool odd, int longest_copied) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto text = [&](int most) {
    std::string words(static_cast<std::size_t>(pick(most + 1)), 'x');
    // The literal's nine characters hold two blanks, so a blank comes up twice as often as any one
    // letter.
    for (char& c : words) c = "abc  de\tf"[pick(9)];
    return words;
  };
  const int half = std::max(lines / 2, 1);
  // With 40 lines this gives 30 to 39; the max keeps `pick` from dividing by zero in short menus.
  const int hash_line = lines - 1 - pick(std::max(lines / 4, 1));
  const int long_title_line = odd ? half + pick(half) : -1;
  const int end_of_text_line = odd ? half + pick(half) : -1;
  std::string menu;
  for (int i = 0; i < lines; ++i) {
    if (i == hash_line) {
      menu += "#" + text(10);
    } else if (i == long_title_line) {
      menu += "%" + std::string(static_cast<std::size_t>(71 + pick(5)), 't');
    } else if (i == end_of_text_line) {
      menu += "\x1A" + text(10);
    } else {
      switch (pick(8)) {
        case 0:
          menu += "%" + text(60);
          break;
        case 1:
          menu += "?" + text(45);
          break;
        case 2:
        case 3:
        case 4:
          menu += "*" + std::string(static_cast<std::size_t>(pick(3)), ' ') + text(60);
          break;
        case 5:
          break;
        default:
          menu += "cd \\MENU" + text(longest_copied);
          break;
      }
    }
    // Built with a count because appending a C string would lose the NUL.
    if (odd && pick(30) == 0) menu += std::string(1, "\0\t\r\n"[pick(4)]);
    menu += odd && pick(10) == 0 ? (pick(2) == 0 ? "\n" : "\r") : "\r\n";
  }
  return menu;
}

}  // namespace zormel::testing
