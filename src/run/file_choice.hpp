#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/channels.hpp"
#include "run/program_state.hpp"
#include "run/run_face.hpp"
#include "run/step.hpp"

namespace zormel::run {

// The steps that choose the menu files to rewrite: the prompt for the run mode (50), the work
// list of an All run (60, 70), its next name (80) and the file-name line (90). Each names the
// step to go on with and raises the failures of its operations, the trap's business.
// The menu file a name of the file list, or one entered, stands for.
std::string MenuFileNameOf(std::string_view name);

class FileChoice {
 public:
  // `comspec` is the command interpreter that writes the work list; without one the program
  // writes it itself.
  FileChoice(ProgramState& state, files::Channels& channels,
             const std::optional<std::string>& comspec);

  Step MainPrompt(RunFace& face);
  Step ReadWorkList();
  Step CloseWorkList(RunFace& face);
  Step NextName();
  Step FileNameLine(RunFace& face);

 private:
  ProgramState& state_;
  files::Channels& channels_;
  const std::optional<std::string>& comspec_;
};

}  // namespace zormel::run
