#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "dos/failure.hpp"
#include "files/channels.hpp"
#include "files/file_identity.hpp"

namespace zormel::rewrite {

// What stood under the menu file's and the backup's names when a rewrite opened the menu file,
// so that the replace can make sure it puts the new text in the place of the very text it read.
struct RewriteStart {
  files::FileStamp menu_file;
  uid_t menu_file_owner = 0;
  std::optional<files::FileStamp> backup;
};

// Right after OpenMenuFile, with the menu file open on the read channel. The errors of the
// backup's name.
RewriteStart NoteRewriteStart(const std::string& backup_name, files::Channels& channels);

// Error 70, nothing changed, when another program stands in the way of the replace:
// - kChangedDuringRewrite: the menu file is no longer the text that was read (an editor saved,
//   it was truncated, appended to, replaced or removed), or a backup came, went or was replaced;
// - kForeignBackup (with the owner's user id): the backup belongs neither to the menu file's
//   owner nor to this user, so it is nobody's backup of this text, and a later rewrite would
//   drop the only copy of the untouched one.
// The errors of the names.
void CheckNothingChanged(const RewriteStart& start, const std::string& file_name,
                         const std::string& backup_name, files::Channels& channels);

// Error 70 for the conflict, nothing changed by it.
[[noreturn]] void RefuseReplace(dos::Conflict conflict);

}  // namespace zormel::rewrite
