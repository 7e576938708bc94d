#pragma once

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

// The next menu file of an All run, read and written (steps 95 to 140) while the work file of
// the one before is being synced, and nothing more: its replace, and everything the user sees
// of it, wait until the run gets to it. Whatever could make it turn out otherwise than at its
// turn (a failure, a file to pass over, a name it shares with the file before, a work file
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

class LookAhead {
 public:
  explicit LookAhead(files::Channels& channels) : channels_(channels) {}
  ~LookAhead() { GiveUp(); }
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

  // Whether the run takes another name of the current file list after this file.
  static bool HasNext(const ProgramState& state) {
    return state.RunMode == "A" && state.FileCount > 1;
  }
  // Prepares the name the run takes next, when it is one of the current file list, the file
  // being rewritten (the state's names) has no name in common with it and nothing stands at its
  // work file's name.
  void PrepareNext(const ProgramState& state) noexcept;
  // The prepared file when it is the one the run has come to, at `file_count` with the name
  // taken; any other is given up.
  std::optional<PreparedFile> Take(int file_count, const std::string& name_taken);
  // Removes the work file of a prepared file the run does not come to.
  void GiveUp() noexcept;

 private:
  // PrepareNext's work; raises whatever stands in the way.
  void Prepare(const ProgramState& state, int file_count);
  bool IsSymbolicLink(const std::string& name);
  // Leaves the directory as the one-at-a-time run would have found it.
  void Undo() noexcept;

  files::Channels& channels_;
  rewrite::MenuTable menus_;
  std::optional<PreparedFile> prepared_;
  // The work file being written by Prepare, to be removed should it give up.
  std::optional<std::string> writing_;
};

}  // namespace zormel::run
