/*
 * Guards the replace step against other programs. NoteRewriteStart stamps the open menu file and
 * whatever stands under the backup's name; CheckNothingChanged later takes fresh stamps by name,
 * compares them with the noted ones and ends through RefuseReplace at the first mismatch.
 */
#include "rewrite/rewrite_start.hpp"

#include <unistd.h>

#include "dos/failure.hpp"
#include "rewrite/channel_numbers.hpp"

namespace zormel::rewrite {
namespace {

using dos::Conflict;
using files::FileStamp;

// A missing file gives an empty stamp, so two absences compare equal and an absence never equals a
// present file.
std::optional<FileStamp> StampOf(const std::optional<struct stat>& status) {
  if (!status) return std::nullopt;
  return FileStamp::Of(*status);
}

}  // namespace

RewriteStart NoteRewriteStart(const std::string& backup_name, files::Channels& channels) {
  const struct stat& menu_file = channels.StatusOf(kReadChannel);
  return {FileStamp::Of(menu_file), menu_file.st_uid, StampOf(channels.StatusAt(backup_name))};
}

void CheckNothingChanged(const RewriteStart& start, const std::string& file_name,
                         const std::string& backup_name, files::Channels& channels) {
  if (StampOf(channels.StatusAt(file_name)) != start.menu_file) {
    RefuseReplace({Conflict::Kind::kChangedDuringRewrite});
  }
  // One look at the backup tells both whether it is the one there was and whose it is.
  const auto backup = channels.StatusAt(backup_name);
  if (StampOf(backup) != start.backup) RefuseReplace({Conflict::Kind::kChangedDuringRewrite});
  // With a menu file of user 1000 and the program run by user 1000, a backup owned by user 0 is
  // refused.
  if (backup && backup->st_uid != start.menu_file_owner && backup->st_uid != ::geteuid()) {
    RefuseReplace({Conflict::Kind::kForeignBackup, backup->st_uid});
  }
}

void RefuseReplace(Conflict conflict) {
  throw dos::Failure(dos::ErrorNumber::kPermissionDenied, conflict);
}

}  // namespace zormel::rewrite
