#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "rewrite/format_line.hpp"
#include "rewrite/textfile/channels.hpp"
#include "rewrite/textfile/error_number.hpp"
#include "rewrite/textfile/failure.hpp"
#include "run/program_state.hpp"
#include "run/step.hpp"
#include "screen/console.hpp"
#include "screen/terminal.hpp"

namespace zormel::run {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBreak = 130;

// What the program works with, handed in so that a test can run it in a temporary directory.
struct Services {
  rewrite::textfile::Channels& channels;
  std::ostream& standard_output;
  std::ostream& standard_error;
  // Waits for one key at the console, unechoed, after the fatal report. Empty when standard
  // input or output is redirected: the report then ends without waiting.
  std::function<void()> wait_for_any_key = {};
  // Opens the terminal of the full-screen dialogue when an interactive run sets up its screen.
  // Gives nullptr, as an empty factory does, when there is no terminal (cron, no tty); throws
  // screen::UnsuitableTerminal for a terminal that cannot show the screen.
  std::function<std::unique_ptr<screen::Terminal>()> open_terminal = {};
  // The command interpreter that writes the directory listing of an All run (COMSPEC). Without
  // one the program writes the listing itself.
  std::optional<std::string> comspec = {};
};

// How a run started with options on the Linux command line differs from `zormel NAME`.
struct RunOptions {
  // The All run at once, without sign-on screen, prompt or terminal: the listing of step 50,
  // then every menu file it names. A file that cannot be opened or rewritten is reported and
  // passed over (its work file removed), and the run ends with a count when any failed.
  bool all_without_dialogue = false;
  // A run that writes nothing beside its menu file: the work file goes into this directory (a
  // path that passes the DOS name rules), and the run ends after pass 2 (step 140) with the menu
  // file as it was, instead of putting the work file in its place (step 150).
  std::optional<std::filesystem::path> work_directory = {};
  // A run that only finds and opens its menu file (steps 95 and 100) and ends there, writing
  // nothing and taking no lock: the caller looks at the file itself, as the run found it.
  bool stop_after_opening = false;
  // The menu file of a run on standard input: the copy of it, taken as it is spelt, not as an
  // upper-cased command tail.
  std::optional<std::string> menu_file = {};
  // What the plain-words line of a report calls the menu file; its DOS name when empty.
  std::string shown_name = {};
};

// The program: its state and the loop of numbered steps, with the one error trap.
class Program {
 public:
  explicit Program(Services services, RunOptions options = {});

  // Runs to the end on the command-line arguments (they make one tail, joined by blanks) and
  // returns the exit code: 0 after a normal end, 1 after a report, a menu file not found on the
  // command line or an interactive run without a terminal, 130 after Ctrl+Break. Each report
  // line is followed by one line in plain words on standard error; in the dialogue, once the
  // terminal is given back.
  int Run(std::span<const std::string_view> arguments);

  const ProgramState& state() const { return state_; }

 private:
  // Carries out one step and names the next.
  Step Perform(Step step);
  Step StartUp();
  // The menu file a command tail names: the Linux name it is when a file is spelt so, else its
  // DOS name. Its directories are taken as the Linux directories they are, either way.
  std::string CommandLineFileName(std::string_view tail);
  // Sets up the screen: false, said on standard error, when there is no terminal to show it on
  // or the terminal cannot show it.
  bool SetUpScreen();
  void SignOnScreen();
  Step MainPrompt();
  // The prompt box and its key: the step to go on with, kReadWorkList for an All run.
  Step AskForRunMode();
  Step ReadWorkList();
  Step CloseWorkList();
  Step NextName();
  Step FileNameLine();
  // The file-name line of a Selective run or the progress line of an All run: the step to go
  // on with when it is not the conversion of the name.
  std::optional<Step> ShowFileNameLine();
  Step DeriveNames();
  Step OpenMenuFile();
  Step Measure();
  Step WriteWorkFile();
  Step CloseFiles();
  void DiscardWorkFile() noexcept;
  Step Replace();
  Step AfterFile();
  Step MoreNames() const;
  Step End();

  // The trap: what a failure in `label` leads to. A failure inside the trap ends the program
  // with the fatal report.
  Step Trap(const rewrite::textfile::Failure& failure, Step label);
  Step MenuFileNotFound(const rewrite::textfile::Failure& failure);
  Step GeneralReport(const rewrite::textfile::Failure& failure, Step label);
  // After the report of a file that failed, an All run without the dialogue gives that file up
  // and goes on with the next name.
  Step PassOverFailedFile(Step label);
  void FatalReport(const rewrite::textfile::Failure& failure, Step label);

  // The line in plain words that follows a report line, on standard error: "zormel: MENU.MDF:
  // line 12: a title longer than 70 characters (74)". The dialogue's general report says it
  // once the terminal is given back.
  void SayInPlainWords(const rewrite::textfile::Failure& failure, Step label);
  std::string PlainWords(const rewrite::textfile::Failure& failure, Step label) const;
  // Why the first-time branch could not put the work file in the menu file's place.
  std::string FirstBackupCause(const rewrite::textfile::Failure& failure) const;

  // The ends of the program that the runtime carries out itself.
  void EndOnBreak();
  // Closes every file and, when someone is at the console, waits for a key.
  void HandBackToSystem();
  // Shows the last frame and gives the terminal back; nothing when the screen was never set up.
  void ReleaseScreen();

  // Runs one of the routines (FormatMenuLine and the screen routines): a failure inside it counts
  // as one of the end step, whatever step called it.
  template <typename Routine>
  void CallRoutine(Routine&& routine);

  Services services_;
  RunOptions options_;
  ProgramState state_;
  // Set up by an interactive run; the console draws on the terminal, so it goes first.
  std::unique_ptr<screen::Terminal> terminal_;
  std::unique_ptr<screen::Console> console_;
  std::span<const std::string_view> arguments_;
  bool failure_in_routine_ = false;
  // The line FormatMenuLine is working on, for the words of its failure.
  struct FormattedLine {
    char kind;
    int length;
    int width;
    rewrite::LineMode mode;
  };
  std::optional<FormattedLine> formatting_;
  // The failure of step 150 that sent the run to the first-time branch.
  std::optional<rewrite::textfile::Failure> replace_failure_;
  // The plain words of the dialogue's general report, for when its screen is given back.
  std::optional<std::string> words_after_screen_;
  bool finished_ = false;
  int exit_code_ = kExitNormal;
  // For the last line of an All run without the dialogue.
  int files_rewritten_ = 0;
  int files_failed_ = 0;
};

}  // namespace zormel::run

namespace zormel::run {

template <typename Routine>
void Program::CallRoutine(Routine&& routine) {
  try {
    std::forward<Routine>(routine)();
  } catch (...) {
    failure_in_routine_ = true;
    throw;
  }
}

}  // namespace zormel::run
