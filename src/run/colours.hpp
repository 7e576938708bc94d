#pragma once

namespace zormel::run {

// The colours of the dialogue, by the numbers of the DOS text screen.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kGrey = 7;
inline constexpr int kLightCyan = 11;
inline constexpr int kYellow = 14;
// Added to a foreground, makes it blink.
inline constexpr int kBlinking = 16;

// What the runtime writes in before the program chooses, and what it leaves at the end.
inline constexpr int kRuntimeForeground = kGrey;
inline constexpr int kRuntimeBackground = kBlack;
// The letters of a hot key, and the arrow pointing at the file-name field.
inline constexpr int kHotKeyColour = kLightCyan;
inline constexpr int kFieldArrowColour = kBlinking + kLightCyan;

}  // namespace zormel::run
