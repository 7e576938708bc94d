#include "rewrite/replacement.hpp"

#include "rewrite/channel_numbers.hpp"
#include "rewrite/rewrite_start.hpp"

namespace zormel::rewrite {
namespace {

// The menu file put aside by the replace still holds the text that was read.
files::Channels::LastLook StillAsRead(const files::FileStamp& read) {
  return [&read](const struct stat& status) {
    return files::FileStamp::Of(status).HoldsSameTextAs(read);
  };
}

[[noreturn]] void RefuseChangedMenuFile() {
  RefuseReplace({dos::Conflict::Kind::kChangedDuringRewrite});
}

}  // namespace

void ReplaceMenuFile(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, const files::FileStamp& read,
                     files::Channels& channels) {
  channels.OpenForReading(backup_name, kReadChannel);
  channels.CloseChannels({kReadChannel});
  // A text given back byte for byte is left as it stands, under its own inode and date: nothing
  // for rsync, make or a backup program to take for a change.
  if (channels.HoldSameBytes(work_name, file_name)) {
    channels.DeleteFiles(work_name);
    return;
  }
  if (!channels.ReplaceFile(work_name, file_name, StillAsRead(read))) {
    RefuseChangedMenuFile();
  }
}

void MakeFirstBackup(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, const files::FileStamp& read,
                     files::Channels& channels) {
  if (channels.LinkFile(file_name, backup_name)) {
    if (!channels.MoveOver(work_name, file_name, StillAsRead(read))) {
      channels.RemoveLink(backup_name);
      RefuseChangedMenuFile();
    }
    return;
  }
  channels.RenameFile(file_name, backup_name);
  channels.RenameFile(work_name, file_name);
}

}  // namespace zormel::rewrite
