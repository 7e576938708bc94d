#include "rewrite/replacement.hpp"

#include "rewrite/channel_numbers.hpp"

namespace zormel::rewrite {

void ReplaceMenuFile(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, textfile::Channels& channels) {
  channels.OpenForReading(backup_name, kReadChannel);
  channels.CloseChannels({kReadChannel});
  channels.ReplaceFile(work_name, file_name);
}

void MakeFirstBackup(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, textfile::Channels& channels) {
  if (channels.LinkFile(file_name, backup_name)) {
    channels.MoveOver(work_name, file_name);
    return;
  }
  channels.RenameFile(file_name, backup_name);
  channels.RenameFile(work_name, file_name);
}

}  // namespace zormel::rewrite
