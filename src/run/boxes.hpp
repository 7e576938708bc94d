#pragma once

#include "screen/draw_box.hpp"

namespace zormel::run {

// The boxes of the dialogue. The screen's background is the sign-on frame's blue, so a box is
// erased by a blank blue box over the same corners (and its shadow, when it had one).
inline constexpr screen::BoxSpec kSignOnFrame{1, 1, 24, 80, 2, 1, 14, 0};
inline constexpr screen::BoxSpec kTitleBox{3, 25, 5, 50, 2, 4, 14, 1};
inline constexpr screen::BoxSpec kHelpBox{8, 6, 22, 74, 1, 2, 0, 1};
inline constexpr screen::BoxSpec kKeyBox{19, 62, 21, 72, 2, 0, 30, 0};
// Covers the help box, its shadow and the key box, inside the frame.
inline constexpr screen::BoxSpec kHelpAreaClearing{8, 6, 23, 77, 0, 1, 1, 0};
inline constexpr screen::BoxSpec kPromptBox{8, 15, 11, 65, 1, 4, 14, 1};
inline constexpr screen::BoxSpec kNoFilesBox{19, 40, 21, 67, 1, 3, 0, 1};
inline constexpr screen::BoxSpec kNotFoundBox{19, 30, 21, 73, 2, 3, 0, 1};

constexpr screen::BoxSpec Erasing(const screen::BoxSpec& box) {
  return {box.top, box.left, box.bottom, box.right, 0, 1, 1, box.shadow};
}

}  // namespace zormel::run
