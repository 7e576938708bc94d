#include "run/work_list.hpp"

#include <utility>

#include "rewrite/channel_numbers.hpp"
#include "rewrite/textfile/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/file_list.hpp"
#include "run/program.hpp"
#include "run/write_work_list.hpp"

namespace zormel::run {
namespace {

using rewrite::textfile::Find;
using rewrite::textfile::LeftPart;
using rewrite::textfile::RemoveBlanks;

constexpr int kFirstExtensionColumn = 10;

}  // namespace

std::optional<std::string> ListedMenuName(std::string_view line) {
  const int t = Find(kFirstExtensionColumn, line, "MDF");
  if (t == 0) return std::nullopt;
  return std::string(RemoveBlanks(LeftPart(line, t - 1)));
}

Step Program::ReadWorkList() {
  auto& channels = services_.channels;
  // Over the whole listing and the files it names, no other run of the program works here.
  channels.LockDirectoryFor(kWorkListName);
  // Without an interpreter the program lists the directory itself; that listing is part of the
  // work list, so its failures are too.
  if (!services_.comspec) WriteWorkList(channels);
  channels.OpenForReading(kWorkListName, rewrite::kReadChannel);
  while (!channels.AtEndOfFile(rewrite::kReadChannel)) {
    state_.LineText = channels.ReadTextLine(rewrite::kReadChannel);
    if (auto name = ListedMenuName(state_.LineText)) CollectName(state_, std::move(*name));
  }
  return Step::kCloseWorkList;
}

Step Program::CloseWorkList() {
  services_.channels.CloseChannels({rewrite::kReadChannel});
  services_.channels.DeleteFiles(kWorkListName);
  if (state_.FileCount != 0) {
    // Step 80 takes one off before it takes a name, so the last name collected comes first.
    ++state_.FileCount;
    return Step::kNextName;
  }
  if (!console_) {
    services_.standard_error << "< No .mdf Files Found! >\n"
                             << "zormel: no menu file (NAME.MDF) in this directory\n";
    return Step::kMoreNames;
  }
  auto& console = *console_;
  CallRoutine([&] { screen::DrawBox(console, state_.ShadowChar, kNoFilesBox); });
  console.MoveCursor(20, 42);
  console.Beep();
  console.WriteText("< No .mdf Files Found! >");
  console.Pause(2);
  CallRoutine([&] { screen::DrawBox(console, state_.ShadowChar, Erasing(kNoFilesBox)); });
  return Step::kMainPrompt;
}

}  // namespace zormel::run
