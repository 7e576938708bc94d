#pragma once

#include <string>

#include "rewrite/textfile/channels.hpp"

namespace zormel::rewrite {

// Puts the work file in the menu file's place once a backup exists: probes the backup (opens
// and closes it, so its text and date stay), deletes the menu file, renames the work file to
// it. Raises the probe's failure when there is no backup yet (53), and every other failure of
// the three operations; the caller then makes the first backup.
void ReplaceMenuFile(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, textfile::Channels& channels);

// The first rewrite of a menu file: its untouched text becomes the backup, the work file takes
// its name. In this order, so that no rename lands on an existing name. The errors of the renames
// (58 when the backup's name is taken).
void MakeFirstBackup(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, textfile::Channels& channels);

}  // namespace zormel::rewrite
