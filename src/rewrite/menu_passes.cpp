#include "rewrite/menu_passes.hpp"

#include <algorithm>
#include <cstdint>

#include "dos/text_ops.hpp"
#include "rewrite/channel_numbers.hpp"
#include "rewrite/menu_file_names.hpp"

namespace zormel::rewrite {

using dos::RemoveBlanks;
using dos::RemoveTrailingBlanks;

namespace {

constexpr int kTitleWidth = 70;
constexpr int kExplanationWidth = 50;
// Selections get a blank on either side while their block and the blanks fit in this.
constexpr int kSelectionLimit = 50;

}  // namespace

void OpenMenuFile(const std::string& file_name, MenuTable& menus, files::Channels& channels) {
  channels.OpenForReading(file_name, kReadChannel, &MenuFileNames());
  menus.Clear();
}

void MeasureMenus(MenuTable& menus, files::Channels& channels) {
  files::TextReader& menu_file = channels.ReaderOf(kReadChannel);
  while (!menu_file.AtEndOfFile()) {
    const std::string_view line_text = menu_file.ReadTextLine();
    if (line_text.empty()) continue;
    switch (line_text.front()) {
      case '#':
        return;
      case '%':
        ++menus.pass1_MenuIndex;
        if (menus.MenuWidth.size() <= static_cast<std::size_t>(menus.pass1_MenuIndex)) {
          menus.MenuWidth.resize(static_cast<std::size_t>(menus.pass1_MenuIndex) + 1, 0);
        }
        break;
      case '*': {
        const auto n = static_cast<std::int16_t>(MeasuredWidth(line_text));
        std::int16_t& width = menus.MenuWidth[static_cast<std::size_t>(menus.pass1_MenuIndex)];
        width = std::max(width, n);
        break;
      }
      default:
        break;
    }
  }
}

int MeasuredWidth(std::string_view selection_line) {
  // Pass 2 drops the leading blanks, so no text before the first "#" line is ever longer than
  // its menu's width.
  return static_cast<int>(RemoveTrailingBlanks(selection_line).size()) - 1;
}

WorkFilePass StartWorkFile(const std::string& file_name, const std::string& work_name,
                           files::Channels& channels) {
  channels.CloseChannels({kReadChannel});
  channels.OpenForReading(file_name, kReadChannel);
  // The new text is never readable by more people than the old.
  channels.OpenForWriting(work_name, kWriteChannel, kReadChannel);
  return {channels.ReaderOf(kReadChannel), channels.WriterOf(kWriteChannel)};
}

bool FormatCallFor(std::string_view line, MenuTable& menus, FormatCall& call) {
  if (line.empty()) return false;
  switch (line.front()) {
    case '%':
      ++menus.pass2_MenuIndex;
      call = {line.substr(0, 1), RemoveBlanks(line.substr(1)), kTitleWidth, LineMode::kCentre,
              kTitleWidth};
      return true;
    case '?':
      call = {line.substr(0, 1), RemoveBlanks(line.substr(1)), kExplanationWidth, LineMode::kCentre,
              kExplanationWidth};
      return true;
    case '*': {
      const std::string_view text = RemoveBlanks(line.substr(1));
      // After the first "#" line pass 1 measured nothing; a block is never narrower than its
      // own text, so no selection loses any of it.
      const int width =
          std::max(menus.WidthAt(menus.pass2_MenuIndex), static_cast<int>(text.size()));
      call = {line.substr(0, 1), text, width, LineMode::kBlock, kSelectionLimit};
      return true;
    }
    default:
      return false;
  }
}

void CloseMenuFiles(files::Channels& channels) {
  channels.CloseChannels({kReadChannel, kWriteChannel});
}

}  // namespace zormel::rewrite
