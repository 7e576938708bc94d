#include "rewrite/menu_passes.hpp"

#include <algorithm>
#include <cstdint>

#include "rewrite/channel_numbers.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite {

using textfile::RemoveBlanks;
using textfile::RemoveTrailingBlanks;
using textfile::RightPart;

namespace {

constexpr int kTitleWidth = 70;
constexpr int kExplanationWidth = 50;
// Selections get a blank on either side while their block and the blanks fit in this.
constexpr int kSelectionLimit = 50;

}  // namespace

void OpenMenuFile(const std::string& file_name, MenuTable& menus, textfile::Channels& channels) {
  channels.OpenForReading(file_name, kReadChannel, textfile::Reading::kMenuFile);
  menus.Clear();
}

void MeasureMenus(MenuTable& menus, textfile::Channels& channels) {
  while (!channels.AtEndOfFile(kReadChannel)) {
    const std::string_view line_text = channels.ReadTextLine(kReadChannel);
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
        // Blanks between the "*" and the first word count here; pass 2 drops them, so no text
        // before the first "#" line is ever longer than its menu's width.
        const auto n = static_cast<std::int16_t>(RemoveTrailingBlanks(line_text).size() - 1);
        std::int16_t& width = menus.MenuWidth[static_cast<std::size_t>(menus.pass1_MenuIndex)];
        width = std::max(width, n);
        break;
      }
      default:
        break;
    }
  }
}

void WriteWorkFile(const std::string& file_name, const std::string& work_name, MenuTable& menus,
                   textfile::Channels& channels, const FormatRoutine& format_menu_line) {
  channels.CloseChannels({kReadChannel});
  channels.OpenForReading(file_name, kReadChannel);
  // The new text is never readable by more people than the old.
  channels.OpenForWriting(work_name, kWriteChannel, kReadChannel);
  while (!channels.AtEndOfFile(kReadChannel)) {
    const std::string_view raw = channels.ReadTextLine(kReadChannel);
    const std::string_view kind = raw.substr(0, 1);
    const std::string_view text =
        raw.empty() ? raw : RemoveBlanks(RightPart(raw, static_cast<int>(raw.size()) - 1));
    if (kind == "%") {
      ++menus.pass2_MenuIndex;
      format_menu_line(kind, text, kTitleWidth, kCentreMode, kTitleWidth);
    } else if (kind == "?") {
      format_menu_line(kind, text, kExplanationWidth, kCentreMode, kExplanationWidth);
    } else if (kind == "*") {
      // After the first "#" line pass 1 measured nothing; a block is never narrower than its
      // own text, so no selection loses any of it.
      const int width =
          std::max(menus.WidthAt(menus.pass2_MenuIndex), static_cast<int>(text.size()));
      format_menu_line(kind, text, width, kBlockMode, kSelectionLimit);
    } else {
      channels.WriteTextLine(kWriteChannel, {raw});
    }
  }
}

void CloseMenuFiles(textfile::Channels& channels) {
  channels.CloseChannels({kReadChannel, kWriteChannel});
}

}  // namespace zormel::rewrite
