#pragma once

#include <string>

#include "files/channels.hpp"
#include "files/file_identity.hpp"

namespace zormel::rewrite {

// Both replaces take one last look at the menu file they put aside, where the file system can
// swap two names (see Channels::MoveOver): when it no longer holds the text `read` (an editor
// saved in place or by a new file between the look before the replace and the replace itself),
// the menu file stays as the editor left it, no backup is made, and error 70 is raised with the
// conflict kChangedDuringRewrite; the work file is left to the caller, as after the look before
// the replace.

// Puts the work file in the menu file's place once a backup exists: probes the backup (opens
// and closes it, so its text and date stay), then replaces the menu file by the work file in one
// rename, refused as a delete of the menu file would be (75 when it is read-only); a work file
// that holds the menu file's very bytes is deleted instead, and the menu file stays. Raises the
// probe's failure when there is no backup yet (53), and every other failure of the operations;
// the caller then makes the first backup.
void ReplaceMenuFile(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, const files::FileStamp& read,
                     files::Channels& channels);

// The first rewrite of a menu file: its untouched text becomes the backup, the work file takes
// its name. The backup is a second name of the untouched text, made before the work file is
// renamed over the menu file, so that the menu file's name always leads to a whole text; where
// the file system has no hard links, the menu file is renamed to the backup first. No rename
// lands on an existing backup: 58 when its name is taken; the errors of the renames.
void MakeFirstBackup(const std::string& file_name, const std::string& work_name,
                     const std::string& backup_name, const files::FileStamp& read,
                     files::Channels& channels);

}  // namespace zormel::rewrite
