#include "run/look_ahead.hpp"

#include <sys/stat.h>

#include <array>
#include <new>
#include <utility>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "rewrite/channel_numbers.hpp"
#include "rewrite/file_names.hpp"
#include "rewrite/menu_file_names.hpp"
#include "rewrite/menu_passes.hpp"
#include "run/file_choice.hpp"

namespace zormel::run {
namespace {

// The name looked ahead to must not be one the file before still has to delete or rename, nor
// lead to its work file: no rename of one may change what the other finds.
bool ShareAName(const std::array<const std::string*, 3>& one,
                const std::array<const std::string*, 3>& other) {
  for (const std::string* a : one) {
    for (const std::string* b : other) {
      if (dos::UpperCase(*a) == dos::UpperCase(*b)) return true;
    }
  }
  return false;
}

// Thrown where the one-at-a-time run would take another way than the prepared file's.
struct NotToBePrepared {};

}  // namespace

void LookAhead::PrepareNext(const ProgramState& state) noexcept {
  GiveUp();
  // Never past the end of the list, whose refill only the run itself does.
  if (!HasNext(state)) return;
  // The file being rewritten keeps its names' spelling for its replace.
  files::Channels::Leader leader_before = channels_.TakeLeader();
  try {
    Prepare(state, state.FileCount - 1);
  } catch (const NotToBePrepared&) {
    Undo();
  } catch (const dos::Failure&) {
    Undo();
  } catch (const std::bad_alloc&) {
    Undo();
  }
  if (prepared_) prepared_->leader = channels_.TakeLeader();
  channels_.PutBackLeader(std::move(leader_before));
}

bool LookAhead::IsSymbolicLink(const std::string& name) {
  const auto status = channels_.StatusAt(name);
  return status && S_ISLNK(status->st_mode);
}

void LookAhead::Prepare(const ProgramState& state, int file_count) {
  PreparedFile file;
  file.file_count = file_count;
  file.name_taken = MenuFileNameOf(state.FileList[static_cast<std::size_t>(file_count)]);
  file.file_name = file.name_taken;
  rewrite::DeriveFileNames(file.file_name, file.work_name, file.backup_name);
  if (ShareAName({&file.file_name, &file.work_name, &file.backup_name},
                 {&state.FileName, &state.WorkName, &state.BackupName}) ||
      IsSymbolicLink(state.FileName) || IsSymbolicLink(file.file_name)) {
    throw NotToBePrepared{};
  }
  channels_.LockDirectoryFor(file.file_name, &rewrite::MenuFileNames());
  if (channels_.StatusAt(file.work_name)) throw NotToBePrepared{};
  rewrite::OpenMenuFile(file.file_name, menus_, channels_);
  file.read = channels_.IdentityOf(rewrite::kReadChannel);
  if (state.files_rewritten.Contains(file.read)) throw NotToBePrepared{};
  file.rewrite_start = rewrite::NoteRewriteStart(file.backup_name, channels_);
  rewrite::MeasureMenus(menus_, channels_);
  writing_ = file.work_name;
  rewrite::WriteWorkFile(
      file.file_name, file.work_name, menus_, channels_,
      [](const rewrite::FormatCall&, auto&& format_menu_line) { format_menu_line(); });
  file.written = channels_.IdentityOf(rewrite::kWriteChannel);
  file.sync = rewrite::CloseMenuFilesLeavingSync(channels_);
  prepared_ = std::move(file);
  writing_.reset();
}

void LookAhead::Undo() noexcept {
  for (const int channel : {rewrite::kWriteChannel, rewrite::kReadChannel}) {
    try {
      channels_.CloseChannels({channel});
    } catch (const dos::Failure&) {
      // Closed either way.
    }
  }
  if (!writing_) return;
  try {
    // Nothing stood at the name before: whatever stands there now is this work file.
    if (channels_.StatusAt(*writing_)) channels_.DeleteFiles(*writing_);
  } catch (const dos::Failure&) {
    // It stays, as a work file of a rewrite given up does.
  } catch (const std::bad_alloc&) {
    // Likewise.
  }
  writing_.reset();
}

std::optional<PreparedFile> LookAhead::Take(int file_count, const std::string& name_taken) {
  if (!prepared_ || prepared_->file_count != file_count || prepared_->name_taken != name_taken) {
    GiveUp();
    return std::nullopt;
  }
  return std::exchange(prepared_, std::nullopt);
}

void LookAhead::GiveUp() noexcept {
  if (!prepared_) return;
  // Its work file is spelt as its own names are.
  files::Channels::Leader leader_before = channels_.TakeLeader();
  channels_.PutBackLeader(std::move(prepared_->leader));
  try {
    channels_.DeleteFiles(prepared_->work_name);
  } catch (const dos::Failure&) {
    // It stays, as a work file of a rewrite given up does.
  } catch (const std::bad_alloc&) {
    // Likewise.
  }
  prepared_.reset();
  channels_.PutBackLeader(std::move(leader_before));
}

}  // namespace zormel::run
