#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "rewrite/textfile/channels.hpp"
#include "rewrite/textfile/error_number.hpp"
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

// The program: its state and the loop of numbered steps, with the one error trap.
class Program {
 public:
  explicit Program(Services services);

  // Runs to the end on the command-line arguments (they make one tail, joined by blanks) and
  // returns the exit code: 0 after a normal end, 1 after a report, a menu file not found on the
  // command line or an interactive run without a terminal, 130 after Ctrl+Break.
  int Run(std::span<const std::string_view> arguments);

  const ProgramState& state() const { return state_; }

 private:
  // Carries out one step and names the next.
  Step Perform(Step step);
  Step StartUp();
  // Sets up the screen: false, said on standard error, when there is no terminal to show it on
  // or the terminal cannot show it.
  bool SetUpScreen();
  void SignOnScreen();
  Step MainPrompt();
  Step ReadWorkList();
  Step CloseWorkList();
  Step NextName();
  Step FileNameLine();
  Step DeriveNames();
  Step OpenMenuFile();
  Step Measure();
  Step WriteWorkFile();
  Step CloseFiles();
  Step Replace();
  Step AfterFile() const;
  Step MoreNames() const;
  Step End();

  // The trap: what a failure in `label` leads to. A failure inside the trap ends the program
  // with the fatal report.
  Step Trap(rewrite::textfile::ErrorNumber error_number, Step label);
  Step MenuFileNotFound();
  Step GeneralReport(rewrite::textfile::ErrorNumber error_number, Step label);
  void FatalReport(rewrite::textfile::ErrorNumber error_number, Step label);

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
  ProgramState state_;
  // Set up by an interactive run; the console draws on the terminal, so it goes first.
  std::unique_ptr<screen::Terminal> terminal_;
  std::unique_ptr<screen::Console> console_;
  std::span<const std::string_view> arguments_;
  bool failure_in_routine_ = false;
  bool finished_ = false;
  int exit_code_ = kExitNormal;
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
