#include <functional>

#include "rewrite/textfile/text_ops.hpp"
#include "run/boxes.hpp"
#include "run/listing_command.hpp"
#include "run/program.hpp"
#include "run/work_list.hpp"
#include "screen/print_hot_keys.hpp"

namespace zormel::run {
namespace {

// Ctrl+Break at the console ends the wait for the command interpreter as it ends every wait. The
// keys typed meanwhile stay for later, as they would in the keyboard buffer.
std::function<void()> BreakCheck(screen::Terminal* terminal) {
  return [terminal] {
    if (terminal != nullptr && terminal->BreakPressed()) throw screen::BreakRequested();
  };
}

}  // namespace

Step Program::MainPrompt() {
  // Without the dialogue only an All run comes here, and it needs no key.
  if (console_) {
    // The prompt may wait long: nothing is held meanwhile (an All run that found no files
    // comes back here).
    services_.channels.ReleaseDirectoryLocks();
    const Step chosen = AskForRunMode();
    if (chosen != Step::kReadWorkList) return chosen;
  }
  // The program's own listing is written by step 60, whose failures they are.
  if (services_.comspec) {
    // The interpreter writes the work list here, so no other run may work here meanwhile.
    services_.channels.LockDirectoryFor(kWorkListName);
    RunListingCommand(*services_.comspec, BreakCheck(terminal_.get()));
  }
  return Step::kReadWorkList;
}

Step Program::AskForRunMode() {
  auto& console = *console_;
  CallRoutine([&] { screen::DrawBox(console, state_.ShadowChar, kPromptBox); });
  console.MoveCursor(9, 18);
  CallRoutine([&] {
    screen::PrintHotKeys(console, 11, "{S}elective or {A}ll .mdf Files, {E}xit: _", 14, "");
  });

  // Empty while the prompt waits for its key.
  state_.RunMode = "";
  const screen::Key key = console.WaitKey();
  // Pasted text is never taken key by key: its "a" would start an All run.
  if (screen::IsPaste(key)) {
    console.Beep();
    return Step::kMainPrompt;
  }
  state_.RunMode = rewrite::textfile::UpperCase(key);
  // A refused key just asks again: no beep, no message.
  if (rewrite::textfile::Find(1, "SEA", state_.RunMode) == 0) return Step::kMainPrompt;
  if (state_.RunMode == "E") return Step::kMoreNames;
  if (state_.RunMode == "S") return Step::kFileName;
  return Step::kReadWorkList;
}

}  // namespace zormel::run
