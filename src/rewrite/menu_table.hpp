#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zormel::rewrite {

// The widest selection of every menu of one file, and where each pass stands. Entry k belongs
// to the menu after the k-th title line; entry 0 to the selections before the first title. The
// table grows with the file, so a file may hold any number of menus; a width fits in 16 bits
// since no line is longer than 32,767 characters, so a menu costs two bytes.
struct MenuTable {
  std::vector<std::int16_t> MenuWidth = std::vector<std::int16_t>(1, 0);
  int pass1_MenuIndex = 0;
  int pass2_MenuIndex = 0;

  // Every width 0, both passes before the first title.
  void Clear() {
    MenuWidth.assign(1, 0);
    pass1_MenuIndex = 0;
    pass2_MenuIndex = 0;
  }

  int WidthAt(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return i < MenuWidth.size() ? MenuWidth[i] : 0;
  }
};

}  // namespace zormel::rewrite
