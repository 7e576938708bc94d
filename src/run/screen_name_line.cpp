// The file-name line of the prompt box: a Selective run's field for the next name, or an All
// run's progress line.
#include <string>
#include <string_view>

#include "dos/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/colours.hpp"
#include "run/routine_call.hpp"
#include "run/screen_face.hpp"
#include "screen/cp437.hpp"
#include "screen/print_hot_keys.hpp"
#include "screen/read_key_field.hpp"

namespace zormel::run {
namespace {

constexpr int kArrow = 16;  // ►
constexpr int kFieldColumn = 47;
constexpr int kFieldLength = 12;
// The progress line's name starts in column 40, behind "        ...working on ", and ends at
// the prompt box's frame.
constexpr std::size_t kNameRoom = 24;
constexpr std::string_view kCut = "...";
// The line is written on the prompt box, the name in the hot keys' colour.
constexpr int kLineColour = kPromptBox.foreground;
constexpr int kNameColour = kHotKeyColour;

enum ResultCode : int { kEntered = 1, kEnter = 13, kEsc = 27 };

// A Linux file name as the progress line can show it: readable, and cut to fit the box.
std::string ShownName(std::string_view file_name) {
  std::string shown = screen::Cp437Text(file_name);
  if (shown.size() > kNameRoom) {
    shown.replace(kNameRoom - kCut.size(), std::string::npos, kCut);
  }
  return shown;
}

}  // namespace

NameAnswer ScreenFace::AskForFileName(std::string& file_name) {
  console_.MoveCursor(kFileNameLine.row, kFileNameLine.column);
  // The blanks at the end cover the arrow and the whole field, so no earlier name is left.
  CallRoutine([&] {
    screen::PrintHotKeys(console_, kHotKeyColour,
                         "Enter {??????.mdf} filename:             ", kLineColour, "");
  });
  console_.MoveCursor(kFileNameLine.row, kFieldColumn - 1);
  console_.SetColours(kFieldArrowColour);
  console_.WriteText(dos::CharacterOf(kArrow));
  console_.SetColours(kNameColour);
  int result_code = 0;
  CallRoutine([&] {
    screen::ReadKeyField(console_, kFileNameLine.row, kFieldColumn, kFieldLength, file_name,
                         result_code);
  });
  console_.SetColours(kLineColour);
  switch (result_code) {
    case kEntered:
      // The field holds code page 437 codes; the name is matched as the same name given on the
      // command line is, by its UTF-8.
      file_name = screen::Utf8Spelling(file_name);
      return NameAnswer::kEntered;
    case kEsc:
      return NameAnswer::kLeave;
    case kEnter:
      return NameAnswer::kBackToPrompt;
    default:
      console_.Beep();
      return NameAnswer::kAskAgain;
  }
}

void ScreenFace::WorkingOn(std::string_view file_name) {
  console_.MoveCursor(kFileNameLine.row, kFileNameLine.column);
  console_.WriteText("        ...working on ");
  console_.SetColours(kNameColour);
  const std::string shown = ShownName(file_name);
  console_.WriteText(shown);
  // Covers the end of a longer name shown before, up to the frame.
  console_.WriteText(dos::Blanks(static_cast<int>(kNameRoom - shown.size())));
  console_.SetColours(kLineColour);
}

}  // namespace zormel::run
