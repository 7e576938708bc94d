#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dos/error_number.hpp"
#include "run/step.hpp"

namespace zormel::run {

// How the user ended the file-name field of a Selective run.
enum class NameAnswer {
  kEntered,       // a name, now in the file name
  kLeave,         // Esc: the run ends
  kBackToPrompt,  // Enter on an empty field: the prompt asks for the run mode again
  kAskAgain,      // any other key on an empty field, refused with a beep
};

// What the user sees of a run: the dialogue on the screen, or lines on standard error for a run
// without it. The steps tell it what happened and ask it for the user's answers; they never ask
// which face it is.
class RunFace {
 public:
  virtual ~RunFace() = default;

  // The run mode the user chose at the prompt (the key as typed, to be checked by the caller),
  // or nullopt for a paste, which is refused and asked again. A run without the dialogue is an
  // All run. Throws BreakRequested.
  virtual std::optional<std::string> AskForRunMode() = 0;
  // The next name of a Selective run, as UTF-8 in file_name when the answer is kEntered. Without
  // the dialogue no one can answer, and the run leaves as Esc does. Throws BreakRequested.
  virtual NameAnswer AskForFileName(std::string& file_name) = 0;
  // An All run starts on the named file.
  virtual void WorkingOn(std::string_view file_name) = 0;
  // Whether the user has pressed Ctrl+Break meanwhile, without taking any key.
  virtual bool BreakPressed() = 0;

  // The menu file cannot be opened; plain_words say why. True when the run fails for it (its
  // exit code says so), false when the dialogue has shown it in passing.
  virtual bool MenuFileNotFound(std::string_view file_name, const std::string& plain_words) = 0;
  // The work list named no menu file. True when the user chooses again at the prompt, false
  // when the run ends here.
  virtual bool NoMenuFiles() = 0;
  // The DOS line of the general report for a failure in `label`, then the plain words.
  virtual void GeneralReport(dos::ErrorNumber error_number, Step label,
                             std::string plain_words) = 0;

  // The run is over: the screen's colours go back to the runtime's.
  virtual void End() = 0;
  // Gives the terminal back, with the last frame shown and then what was kept to say after
  // it. Again later, it does nothing more.
  virtual void GiveBack() = 0;
};

}  // namespace zormel::run
