#include "run/work_list.hpp"

#include <utility>

#include "dos/text_ops.hpp"
#include "rewrite/channel_numbers.hpp"
#include "run/file_choice.hpp"
#include "run/file_list.hpp"
#include "run/write_work_list.hpp"

namespace zormel::run {
namespace {

using dos::Find;
using dos::LeftPart;
using dos::RemoveBlanks;

constexpr int kFirstExtensionColumn = 10;

}  // namespace

std::optional<std::string> ListedMenuName(std::string_view line) {
  const int t = Find(kFirstExtensionColumn, line, "MDF");
  if (t == 0) return std::nullopt;
  return std::string(RemoveBlanks(LeftPart(line, t - 1)));
}

FileChoice::FileChoice(ProgramState& state, files::Channels& channels,
                       const std::optional<std::string>& comspec)
    : state_(state), channels_(channels), comspec_(comspec) {}

Step FileChoice::ReadWorkList() {
  // Over the whole listing and the files it names, no other run of the program works here.
  channels_.LockDirectoryFor(kWorkListName);
  // Without an interpreter the program lists the directory itself; that listing is part of the
  // work list, so its failures are too.
  if (!comspec_) WriteWorkList(channels_);
  channels_.OpenForReading(kWorkListName, rewrite::kReadChannel);
  while (!channels_.AtEndOfFile(rewrite::kReadChannel)) {
    state_.LineText = channels_.ReadTextLine(rewrite::kReadChannel);
    if (auto name = ListedMenuName(state_.LineText)) CollectName(state_, std::move(*name));
  }
  return Step::kCloseWorkList;
}

Step FileChoice::CloseWorkList(RunFace& face) {
  channels_.CloseChannels({rewrite::kReadChannel});
  channels_.DeleteFiles(kWorkListName);
  if (state_.FileCount != 0) {
    // Step 80 takes one off before it takes a name, so the last name collected comes first.
    ++state_.FileCount;
    return Step::kNextName;
  }
  return face.NoMenuFiles() ? Step::kMainPrompt : Step::kMoreNames;
}

Step FileChoice::NextName() {
  --state_.FileCount;
  if (state_.FileCount == 0 && !RefillFileList(state_)) return Step::kMoreNames;
  state_.FileName = state_.FileList[static_cast<std::size_t>(state_.FileCount)];
  return Step::kFileName;
}

}  // namespace zormel::run
