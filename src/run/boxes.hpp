#pragma once

#include "run/colours.hpp"
#include "screen/draw_box.hpp"

namespace zormel::run {

// The boxes of the dialogue. The screen's background is the sign-on frame's blue, so a box is
// erased by a blank blue box over the same corners (and its shadow, when it had one).
inline constexpr screen::BoxSpec kSignOnFrame{1, 1, 24, 80, 2, kBlue, kYellow, 0};
inline constexpr screen::BoxSpec kTitleBox{3, 25, 5, 50, 2, kRed, kYellow, 1};
inline constexpr screen::BoxSpec kHelpBox{8, 6, 22, 74, 1, kGreen, kBlack, 1};
inline constexpr screen::BoxSpec kKeyBox{19, 62, 21, 72, 2, kBlack, kBlinking + kYellow, 0};
// Covers the help box, its shadow and the key box, inside the frame.
inline constexpr screen::BoxSpec kHelpAreaClearing{8, 6, 23, 77, 0, kBlue, kBlue, 0};
inline constexpr screen::BoxSpec kPromptBox{8, 15, 11, 65, 1, kRed, kYellow, 1};
inline constexpr screen::BoxSpec kNoFilesBox{19, 40, 21, 67, 1, kCyan, kBlack, 1};
inline constexpr screen::BoxSpec kNotFoundBox{19, 30, 21, 73, 2, kCyan, kBlack, 1};

constexpr screen::BoxSpec Erasing(const screen::BoxSpec& box) {
  return {box.top, box.left, box.bottom, box.right, 0, kBlue, kBlue, box.shadow};
}

struct CellPosition {
  int row;
  int column;
};

// Where a box's text begins: its first row inside the frame, behind the frame and a blank.
constexpr CellPosition TextStart(const screen::BoxSpec& box) { return {box.top + 1, box.left + 2}; }

// The title, centred in its box.
inline constexpr CellPosition kTitleText{4, 32};
// The question of the prompt box and, below it, the file-name line.
inline constexpr CellPosition kRunModeQuestion{9, 18};
inline constexpr CellPosition kFileNameLine{10, 18};

}  // namespace zormel::run
