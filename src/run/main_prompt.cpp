#include <functional>
#include <optional>
#include <string>

#include "dos/text_ops.hpp"
#include "run/file_choice.hpp"
#include "run/listing_command.hpp"
#include "run/work_list.hpp"
#include "screen/console.hpp"

namespace zormel::run {
namespace {

// Ctrl+Break at the console ends the wait for the command interpreter as it ends every wait. The
// keys typed meanwhile stay for later, as they would in the keyboard buffer.
std::function<void()> BreakCheck(RunFace& face) {
  return [&face] {
    if (face.BreakPressed()) throw screen::BreakRequested();
  };
}

}  // namespace

Step FileChoice::MainPrompt(RunFace& face) {
  // The prompt may wait long: nothing is held meanwhile (an All run that found no files
  // comes back here).
  channels_.ReleaseDirectoryLocks();
  // Empty while the prompt waits for its key.
  state_.RunMode = "";
  const std::optional<std::string> key = face.AskForRunMode();
  if (!key) return Step::kMainPrompt;
  state_.RunMode = dos::UpperCase(*key);
  // A refused key just asks again: no beep, no message.
  if (dos::Find(1, "SEA", state_.RunMode) == 0) return Step::kMainPrompt;
  if (state_.RunMode == "E") return Step::kMoreNames;
  if (state_.RunMode == "S") return Step::kFileName;
  // The program's own listing is written by step 60, whose failures they are.
  if (comspec_) {
    // The interpreter writes the work list here, so no other run may work here meanwhile.
    channels_.LockDirectoryFor(kWorkListName);
    RunListingCommand(*comspec_, BreakCheck(face));
  }
  return Step::kReadWorkList;
}

}  // namespace zormel::run
