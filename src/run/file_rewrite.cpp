/*
 * Takes one menu file through its rewrite, each step returning the one to run next. A file the
 * look ahead has prepared goes from its names straight to closing, where both paths meet. The
 * steps hand on names, menus and the rewrite start through the program state, so they depend on
 * running in order. With a work directory, or when stopping after opening, nothing is replaced.
 */
#include "run/file_rewrite.hpp"

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "dos/failure.hpp"
#include "rewrite/channel_numbers.hpp"
#include "rewrite/file_names.hpp"
#include "rewrite/menu_file_names.hpp"
#include "rewrite/menu_passes.hpp"
#include "rewrite/replacement.hpp"
#include "run/routine_call.hpp"

namespace zormel::run {

using dos::Failure;

FileRewrite::FileRewrite(ProgramState& state, files::Channels& channels, const RunOptions& options)
    : state_(state),
      channels_(channels),
      options_(options),
      look_ahead_(channels, options.files_prepared_ahead) {}

Step FileRewrite::DeriveNames() {
  if (std::optional<PreparedFile> prepared = look_ahead_.Take(state_.FileCount, state_.FileName)) {
    return TakeUp(std::move(*prepared));
  }
  rewrite::DeriveFileNames(state_.FileName, state_.WorkName, state_.BackupName);
  if (options_.work_directory) {
    const std::string_view work_name = state_.WorkName;
    // Without a slash or backslash, find_last_of gives npos, and adding 1 wraps to 0, so the whole
    // name is kept. The new string is complete before it overwrites the one work_name looks into.
    state_.WorkName =
        (*options_.work_directory / work_name.substr(work_name.find_last_of("/\\") + 1)).string();
  } else if (!options_.stop_after_opening) {
    // From the first read of the menu file until its replace is durable, no other run of the
    // program works beside it.
    channels_.LockDirectoryFor(state_.FileName, &rewrite::MenuFileNames());
  }
  return Step::kOpenMenuFile;
}

Step FileRewrite::OpenMenuFile() {
  rewrite::OpenMenuFile(state_.FileName, state_.menus, channels_);
  // Insert gives false for a file already in the set, such as a second hard link to it, which is
  // then passed over before anything is written.
  if (state_.RunMode == "A" &&
      !state_.files_rewritten.Insert(channels_.IdentityOf(rewrite::kReadChannel))) {
    channels_.CloseChannels({rewrite::kReadChannel});
    return Step::kMoreNames;
  }
  state_.rewrite_start = rewrite::NoteRewriteStart(state_.BackupName, channels_);
  if (options_.stop_after_opening) {
    channels_.CloseChannels({rewrite::kReadChannel});
    return Step::kAfterFile;
  }
  return Step::kMeasure;
}

Step FileRewrite::Measure() {
  rewrite::MeasureMenus(state_.menus, channels_);
  return Step::kWriteWorkFile;
}

Step FileRewrite::WriteWorkFile() {
  rewrite::WriteWorkFile(state_.FileName, state_.WorkName, state_.menus, channels_,
                         [this](const rewrite::FormatCall& call, auto&& format_menu_line) {
                           // A failure thrown by the call skips the reset below, so these details
                           // outlive it for the report.
                           formatting_ =
                               FormattedLine{call.kind.front(), static_cast<int>(call.text.size()),
                                             call.width, call.mode};
                           CallRoutine(format_menu_line);
                           formatting_.reset();
                         });
  // The work file will take over the menu file's name, so its identity must count as done too; it
  // is read while the channel is open.
  if (state_.RunMode == "A") {
    state_.files_rewritten.Insert(channels_.IdentityOf(rewrite::kWriteChannel));
  }
  return Step::kCloseFiles;
}

Step FileRewrite::TakeUp(PreparedFile prepared) {
  state_.FileName = std::move(prepared.file_name);
  state_.WorkName = std::move(prepared.work_name);
  state_.BackupName = std::move(prepared.backup_name);
  state_.rewrite_start = prepared.rewrite_start;
  state_.files_rewritten.Insert(prepared.read);
  state_.files_rewritten.Insert(prepared.written);
  // With a sync set here, CloseFiles skips both ways of closing.
  work_file_sync_ = std::move(prepared.sync);
  channels_.PutBackLeader(std::move(prepared.leader));
  return Step::kCloseFiles;
}

Step FileRewrite::CloseFiles() {
  if (options_.work_directory) {
    rewrite::CloseMenuFiles(channels_);
    return Step::kAfterFile;
  }
  if (!work_file_sync_ && LookAhead::HasNext(state_)) {
    work_file_sync_ = rewrite::CloseMenuFilesLeavingSync(channels_);
  } else if (!work_file_sync_) {
    rewrite::CloseMenuFiles(channels_);
  }
  if (work_file_sync_) {
    // Preparing comes before the wait to use the time the sync takes. The exchange empties the
    // member first, so a failing wait leaves no old sync to the next file.
    look_ahead_.PrepareAhead(state_);
    // The work file is durable before anything is renamed; a failed sync is this file's failure.
    std::exchange(work_file_sync_, nullptr)->Wait();
  }
  try {
    rewrite::CheckNothingChanged(*state_.rewrite_start, state_.FileName, state_.BackupName,
                                 channels_);
  } catch (const Failure&) {
    // DiscardWorkFile lets no failure out, so the one rethrown is still the check's own.
    DiscardWorkFile();
    throw;
  }
  return Step::kReplace;
}

void FileRewrite::DiscardWorkFile() noexcept {
  try {
    // The rewrite of a text that no longer stands is worth nothing to anyone.
    channels_.DeleteFiles(state_.WorkName);
  } catch (const Failure&) {
    // Then it stays; the menu file is as the other program left it either way.
  } catch (const std::bad_alloc&) {
    // Likewise: this is no place to end the program.
  }
}

Step FileRewrite::Replace() {
  rewrite::ReplaceMenuFile(state_.FileName, state_.WorkName, state_.BackupName,
                           state_.rewrite_start->menu_file, channels_);
  return Step::kAfterFile;
}

Step FileRewrite::AfterFile() {
  // Files passed over as duplicates in OpenMenuFile never get here and are not counted.
  ++files_rewritten_;
  return state_.RunMode == "S" ? Step::kFileName : Step::kMoreNames;
}

}  // namespace zormel::run
