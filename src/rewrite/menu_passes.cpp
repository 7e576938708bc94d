/*
 * Carries out the steps of a two-pass rewrite on two fixed channels, with the MenuTable as the
 * state between them. OpenMenuFile must come first, since it empties the table that MeasureMenus
 * fills; StartWorkFile leaves the table alone, so the widths survive into pass 2. Closing comes
 * last and covers both channels.
 */
#include "rewrite/menu_passes.hpp"

#include "rewrite/channel_numbers.hpp"
#include "rewrite/menu_file_names.hpp"
#include "rewrite/pieces/measure_in_pieces.hpp"

namespace zormel::rewrite {

void OpenMenuFile(const std::string& file_name, MenuTable& menus, files::Channels& channels) {
  channels.OpenForReading(file_name, kReadChannel, &MenuFileNames());
  menus.Clear();
}

void MeasureMenus(MenuTable& menus, files::Channels& channels) {
  files::TextReader& menu_file = channels.ReaderOf(kReadChannel);
  const pieces::PiecePlan plan = pieces::PlanFor(channels.StatusOf(kReadChannel));
  // False means nothing was read, so the fallback still starts at the first line.
  if (!pieces::MeasureMenusInPieces(menus, menu_file, plan)) MeasureLineByLine(menus, menu_file);
}

void MeasureLineByLine(MenuTable& menus, files::TextReader& menu_file) {
  while (!menu_file.AtEndOfFile()) {
    int passed = 0;
    if (!menu_file.PassPlainLines(kMeasuredLines, passed).empty()) {
      menu_file.CountLinesRead(passed);
      continue;
    }
    if (!MeasureLine(menu_file.ReadTextLine(), menus)) return;
  }
}

WorkFilePass StartWorkFile(const std::string& file_name, const std::string& work_name,
                           files::Channels& channels) {
  // Pass 2 reads through the same channel number, so it is closed before it is opened again at the
  // file's start.
  channels.CloseChannels({kReadChannel});
  channels.OpenForReading(file_name, kReadChannel);
  // The new text is never readable by more people than the old.
  channels.OpenForWriting(work_name, kWriteChannel, kReadChannel);
  return {channels.ReaderOf(kReadChannel), channels.WriterOf(kWriteChannel),
          pieces::PlanFor(channels.StatusOf(kReadChannel))};
}

void CloseMenuFiles(files::Channels& channels) {
  channels.CloseChannels({kReadChannel, kWriteChannel});
}

std::unique_ptr<files::PendingSync> CloseMenuFilesLeavingSync(files::Channels& channels) {
  std::unique_ptr<files::PendingSync> sync = channels.CloseLeavingSync(kWriteChannel);
  channels.CloseChannels({kReadChannel});
  return sync;
}

}  // namespace zormel::rewrite
