#include <optional>
#include <string>
#include <string_view>

#include "rewrite/textfile/text_ops.hpp"
#include "run/program.hpp"
#include "screen/cp437.hpp"
#include "screen/print_hot_keys.hpp"
#include "screen/read_key_field.hpp"

namespace zormel::run {
namespace {

constexpr int kLineRow = 10;
constexpr int kLineColumn = 18;
constexpr int kArrow = 16;  // ►
constexpr int kFieldColumn = 47;
constexpr int kFieldLength = 12;
// The progress line's name starts in column 40, behind "        ...working on ", and ends at
// the prompt box's frame.
constexpr std::size_t kNameRoom = 24;
constexpr std::string_view kCut = "...";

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

Step Program::FileNameLine() {
  // A Selective run may wait long for the next name: what it did is made durable and its
  // directories are free for other runs meanwhile. The other runs do both together at the end.
  if (state_.RunMode == "S") services_.channels.ReleaseDirectoryLocks();
  // An All run without the dialogue goes on silently, as a command-line run does.
  if (console_) {
    const std::optional<Step> answer = ShowFileNameLine();
    if (answer) return *answer;
    // The field holds code page 437 codes; the name is matched as the same name given on the
    // command line is, by its UTF-8.
    if (state_.RunMode == "S") state_.FileName = screen::Utf8Spelling(state_.FileName);
  }
  state_.FileName = rewrite::textfile::RemoveBlanks(rewrite::textfile::UpperCase(state_.FileName));
  return Step::kDeriveNames;
}

std::optional<Step> Program::ShowFileNameLine() {
  auto& console = *console_;
  console.MoveCursor(kLineRow, kLineColumn);
  if (state_.RunMode == "S") {
    // The blanks at the end cover the arrow and the whole field, so no earlier name is left.
    CallRoutine([&] {
      screen::PrintHotKeys(console, 11, "Enter {??????.mdf} filename:             ", 14, "");
    });
    console.MoveCursor(kLineRow, kFieldColumn - 1);
    console.SetColours(27);
    console.WriteText(rewrite::textfile::CharacterOf(kArrow));
    console.SetColours(11);
    int result_code = 0;
    CallRoutine([&] {
      screen::ReadKeyField(console, kLineRow, kFieldColumn, kFieldLength, state_.FileName,
                           result_code);
    });
    console.SetColours(14);
    switch (result_code) {
      case kEntered:
        break;
      case kEsc:
        return Step::kMoreNames;
      case kEnter:
        return Step::kMainPrompt;
      default:
        console.Beep();
        return Step::kFileName;
    }
  }
  if (state_.RunMode == "A") {
    console.WriteText("        ...working on ");
    console.SetColours(11);
    const std::string shown = ShownName(state_.FileName);
    console.WriteText(shown);
    // Covers the end of a longer name shown before, up to the frame.
    console.WriteText(rewrite::textfile::Blanks(static_cast<int>(kNameRoom - shown.size())));
    console.SetColours(14);
  }
  return std::nullopt;
}

}  // namespace zormel::run
