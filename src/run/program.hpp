#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "dos/error_number.hpp"
#include "dos/failure.hpp"
#include "files/channels.hpp"
#include "rewrite/format_line.hpp"
#include "run/file_choice.hpp"
#include "run/file_rewrite.hpp"
#include "run/program_state.hpp"
#include "run/run_face.hpp"
#include "run/run_options.hpp"
#include "run/step.hpp"
#include "screen/terminal.hpp"

namespace zormel::run {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBreak = 130;

// What the program works with, handed in so that a test can run it in a temporary directory.
struct Services {
  files::Channels& channels;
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
  // Sets up the screen and shows the sign-on screen on it: false, said on standard error, when
  // there is no terminal to show it on or the terminal cannot show it.
  bool SetUpScreen();
  Step MoreNames() const;
  Step End();

  // The trap: what a failure in `label` leads to. A failure inside the trap ends the program
  // with the fatal report.
  Step Trap(const dos::Failure& failure, Step label);
  Step MenuFileNotFound(const dos::Failure& failure);
  // The first-time branch of the replace: the menu file's first backup. The change its last look
  // met, if any (see rewrite::MakeFirstBackup).
  std::optional<dos::Failure> MakeFirstBackup();
  // A change the replace's last look met is reported as the look before the replace reports it:
  // the same error, step and words, the work file gone.
  Step ChangedAtReplace(const dos::Failure& failure);
  Step GeneralReport(const dos::Failure& failure, Step label);
  // After the report of a file that failed, an All run without the dialogue gives that file up
  // and goes on with the next name.
  Step PassOverFailedFile(Step label);
  void FatalReport(const dos::Failure& failure, Step label);

  // What a report of the failure in `label` says in plain words: the file, the menu file's line
  // where it concerns one, the reason.
  std::string PlainWords(const dos::Failure& failure, Step label) const;
  // Why the first-time branch could not put the work file in the menu file's place.
  std::string FirstBackupCause(const dos::Failure& failure) const;

  // The ends of the program that the runtime carries out itself.
  void EndOnBreak();
  // Closes every file and, when someone is at the console, waits for a key.
  void HandBackToSystem();

  Services services_;
  RunOptions options_;
  ProgramState state_;
  // Lines on standard error until an interactive run sets up its screen.
  std::unique_ptr<RunFace> face_;
  std::span<const std::string_view> arguments_;
  FileChoice choice_;
  FileRewrite rewrite_;
  // The failure of step 150 that sent the run to the first-time branch.
  std::optional<dos::Failure> replace_failure_;
  bool finished_ = false;
  int exit_code_ = kExitNormal;
  // For the last line of an All run without the dialogue.
  int files_failed_ = 0;
};

}  // namespace zormel::run
