#pragma once

#include <string>

#include "files/channels.hpp"

namespace zormel::rewrite {

// Puts the work file in the menu file's place once a backup exists: probes the backup (opens
// and closes it, so its text and date stay), then replaces the menu file by the work file in one
// rename, refused as a delete of the menu file would be (75 when it is read-only); a work file
// that holds the menu file's very bytes is deleted instead, and the menu file stays. Raises the
// probe's failure when there is no backup yet (53), and every other failure of the operations;
// the caller then makes the first backup.
void ReplaceMenuFile(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, files::Channels& channels);

// The first rewrite of a menu file: its untouched text becomes the backup, the work file takes
// its name. The backup is a second name of the untouched text, made before the work file is
// renamed over the menu file, so that the menu file's name always leads to a whole text; where
// the file system has no hard links, the menu file is renamed to the backup first. No rename
// lands on an existing backup: 58 when its name is taken; the errors of the renames.
void MakeFirstBackup(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, files::Channels& channels);

}  // namespace zormel::rewrite
