#pragma once

#include <string_view>
#include <vector>

#include "e2e/screen_expectations.hpp"

namespace zormel::e2e {

inline constexpr std::string_view kMainPrompt = "{S}elective or {A}ll .mdf Files, {E}xit: _";
inline constexpr std::string_view kFileNamePrompt = "Enter {??????.mdf} filename:";

// What the screens of the dialogue show, cell by cell, as spans to expect.

// The sign-on screen before its key: frame with the version label, title, help and key box.
std::vector<Span> SignOnScreen();
// After the sign-on key: the frame whole again, the help area blue, the main prompt in its box.
std::vector<Span> MainPromptScreen();
// The Selective file-name line with its arrow and an empty field.
std::vector<Span> FileNameLine();
// Row 10 of the prompt box without a file-name line.
std::vector<Span> EmptyPromptRow();

// A message box of the given corners with its double or single frame and shadow, black on
// cyan, with `text` on its middle row from column left + 2.
std::vector<Span> MessageBox(int top, int left, int bottom, int right, bool double_line,
                             std::string_view text);
// The same box and its shadow painted over in the screen's blue.
std::vector<Span> ErasedBox(int top, int left, int bottom, int right);

}  // namespace zormel::e2e
