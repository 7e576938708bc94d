#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "files/channels.hpp"
#include "files/file_identity.hpp"
#include "files/pending_sync.hpp"
#include "rewrite/menu_table.hpp"
#include "rewrite/rewrite_start.hpp"
#include "run/program_state.hpp"

namespace zormel::run {

// A menu file of an All run read and written (steps 95 to 140) ahead of its turn while the work
// files before it are being synced, and nothing more: its replace, and everything the user sees
// of it, wait until the run gets to it. Whatever could make it turn out otherwise than at its
// turn (a failure, a file to pass over, a name it shares with a file before it, a work file
// already standing, a symbolic link whose names lie elsewhere) makes the look ahead give up and
// leave everything as it found it, so that the file is rewritten at its turn as ever.
struct PreparedFile {
  // The file list's count once the run has taken the file's name.
  int file_count = 0;
  // The name as the run takes it from the list, then with the names derived from it.
  std::string name_taken;
  std::string file_name;
  std::string work_name;
  std::string backup_name;
  rewrite::RewriteStart rewrite_start;
  files::FileIdentity read;
  files::FileIdentity written;
  std::unique_ptr<files::PendingSync> sync;
  // The names that follow it, as the channels resolve them.
  files::Channels::Leader leader;
};

// The files prepared ahead, in the order the run takes them: each one the name the run takes
// after the one before it, up to `depth` files past the file being rewritten.
class LookAhead {
 public:
  LookAhead(files::Channels& channels, int depth) : channels_(channels), depth_(depth) {}
  ~LookAhead() { GiveUp(); }
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

  // Whether the run takes another name of the current file list after this file.
  static bool HasNext(const ProgramState& state) {
    return state.RunMode == "A" && state.FileCount > 1;
  }
  // Prepares the names the run takes next, as far as they are of the current file list and up
  // to the depth, stopping at the first that shares a name or a file with the file being
  // rewritten (the state's names) or with one prepared before it, or has a work file standing.
  void PrepareAhead(const ProgramState& state) noexcept;
  // The first prepared file when it is the one the run has come to, at `file_count` with the
  // name taken; otherwise every prepared file is given up.
  std::optional<PreparedFile> Take(int file_count, const std::string& name_taken);
  // Removes the work files of the prepared files: the run does not come to them.
  void GiveUp() noexcept;

 private:
  // Prepares the name at `file_count` behind the prepared files; raises whatever stands in the
  // way.
  void Prepare(const ProgramState& state, int file_count);
  bool IsSymbolicLink(const std::string& name);
  // Whether the file was read or written by the file being rewritten or by a prepared one.
  bool IsTakenBefore(const ProgramState& state, files::FileIdentity file) const;
  // Leaves the directory as the one-at-a-time run would have found it.
  void Undo() noexcept;

  files::Channels& channels_;
  const int depth_;
  rewrite::MenuTable menus_;
  std::deque<PreparedFile> prepared_;
  // The work file being written by Prepare, to be removed should it give up.
  std::optional<std::string> writing_;
};

}  // namespace zormel::run
