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

using Names = std::array<const std::string*, 3>;

Names NamesOf(const PreparedFile& file) {
  return {&file.file_name, &file.work_name, &file.backup_name};
}

// A name looked ahead to must not be one a file before it still has to delete or rename, nor
// lead to its work file: no rename of one may change what the other finds.
bool ShareAName(const Names& one, const Names& other) {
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

void LookAhead::PrepareAhead(const ProgramState& state) noexcept {
  // The file being rewritten keeps its names' spelling for its replace.
  files::Channels::Leader leader_before = channels_.TakeLeader();
  while (static_cast<int>(prepared_.size()) < depth_) {
    const int file_count = (prepared_.empty() ? state.FileCount : prepared_.back().file_count) - 1;
    // Never past the end of the list, whose refill only the run itself does.
    if (state.RunMode != "A" || file_count < 1) break;
    try {
      Prepare(state, file_count);
      continue;
    } catch (const NotToBePrepared&) {
      Undo();
    } catch (const dos::Failure&) {
      Undo();
    } catch (const std::bad_alloc&) {
      Undo();
    }
    // The files behind this one wait for their turn too: none is prepared out of order.
    break;
  }
  channels_.PutBackLeader(std::move(leader_before));
}

bool LookAhead::IsSymbolicLink(const std::string& name) {
  const auto status = channels_.StatusAt(name);
  return status && S_ISLNK(status->st_mode);
}

bool LookAhead::IsTakenBefore(const ProgramState& state, files::FileIdentity file) const {
  if (state.files_rewritten.Contains(file)) return true;
  for (const PreparedFile& before : prepared_) {
    if (before.read == file || before.written == file) return true;
  }
  return false;
}

void LookAhead::Prepare(const ProgramState& state, int file_count) {
  PreparedFile file;
  file.file_count = file_count;
  file.name_taken = MenuFileNameOf(state.FileList[static_cast<std::size_t>(file_count)]);
  file.file_name = file.name_taken;
  rewrite::DeriveFileNames(file.file_name, file.work_name, file.backup_name);
  bool shares_a_name =
      ShareAName(NamesOf(file), {&state.FileName, &state.WorkName, &state.BackupName});
  for (const PreparedFile& before : prepared_) {
    shares_a_name = shares_a_name || ShareAName(NamesOf(file), NamesOf(before));
  }
  if (shares_a_name || IsSymbolicLink(state.FileName) || IsSymbolicLink(file.file_name)) {
    throw NotToBePrepared{};
  }
  channels_.LockDirectoryFor(file.file_name, &rewrite::MenuFileNames());
  if (channels_.StatusAt(file.work_name)) throw NotToBePrepared{};
  rewrite::OpenMenuFile(file.file_name, menus_, channels_);
  file.read = channels_.IdentityOf(rewrite::kReadChannel);
  file.rewrite_start = rewrite::NoteRewriteStart(file.backup_name, channels_);
  // A backup that is a file before it would change under its replace, after the stamp was taken.
  const auto& backup = file.rewrite_start.backup;
  if (IsTakenBefore(state, file.read) || (backup && IsTakenBefore(state, backup->identity))) {
    throw NotToBePrepared{};
  }
  rewrite::MeasureMenus(menus_, channels_);
  writing_ = file.work_name;
  rewrite::WriteWorkFile(
      file.file_name, file.work_name, menus_, channels_,
      [](const rewrite::FormatCall&, auto&& format_menu_line) { format_menu_line(); });
  file.written = channels_.IdentityOf(rewrite::kWriteChannel);
  file.sync = rewrite::CloseMenuFilesLeavingSync(channels_);
  file.leader = channels_.TakeLeader();
  prepared_.push_back(std::move(file));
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
  if (prepared_.empty() || prepared_.front().file_count != file_count ||
      prepared_.front().name_taken != name_taken) {
    GiveUp();
    return std::nullopt;
  }
  PreparedFile file = std::move(prepared_.front());
  prepared_.pop_front();
  return file;
}

void LookAhead::GiveUp() noexcept {
  if (prepared_.empty()) return;
  files::Channels::Leader leader_before = channels_.TakeLeader();
  for (PreparedFile& file : prepared_) {
    // Its work file is spelt as its own names are.
    channels_.PutBackLeader(std::move(file.leader));
    try {
      channels_.DeleteFiles(file.work_name);
    } catch (const dos::Failure&) {
      // It stays, as a work file of a rewrite given up does.
    } catch (const std::bad_alloc&) {
      // Likewise.
    }
  }
  prepared_.clear();
  channels_.PutBackLeader(std::move(leader_before));
}

}  // namespace zormel::run
