#include "rewrite/replacement.hpp"

#include "rewrite/channel_numbers.hpp"

namespace zormel::rewrite {

void ReplaceMenuFile(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, files::Channels& channels) {
  channels.OpenForReading(backup_name, kReadChannel);
  channels.CloseChannels({kReadChannel});
  // A text given back byte for byte is left as it stands, under its own inode and date: nothing
  // for rsync, make or a backup program to take for a change.
  if (channels.HoldSameBytes(work_name, file_name)) {
    channels.DeleteFiles(work_name);
    return;
  }
  channels.ReplaceFile(work_name, file_name);
}

void MakeFirstBackup(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, files::Channels& channels) {
  if (channels.LinkFile(file_name, backup_name)) {
    channels.MoveOver(work_name, file_name);
    return;
  }
  channels.RenameFile(file_name, backup_name);
  channels.RenameFile(work_name, file_name);
}

}  // namespace zormel::rewrite
