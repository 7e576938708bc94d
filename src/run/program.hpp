#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string_view>

#include "rewrite/textfile/channels.hpp"
#include "rewrite/textfile/error_number.hpp"
#include "run/program_state.hpp"
#include "run/step.hpp"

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
};

// The program: its state and the loop of numbered steps, with the one error trap.
class Program {
 public:
  explicit Program(Services services);

  // Runs to the end on the command-line arguments (they make one tail, joined by blanks) and
  // returns the exit code: 0 after a normal end, 1 after a report or a menu file not found on
  // the command line.
  int Run(std::span<const std::string_view> arguments);

  const ProgramState& state() const { return state_; }

 private:
  // Carries out one step and names the next.
  Step Perform(Step step);
  Step StartUp();
  Step NextName();
  Step DeriveNames();
  Step OpenMenuFile();
  Step Measure();
  Step WriteWorkFile();
  Step CloseFiles();
  Step Replace();
  Step AfterFile() const;
  Step MoreNames() const;

  // The trap: what a failure in `label` leads to. A failure inside the trap ends the program
  // with the fatal report.
  Step Trap(rewrite::textfile::ErrorNumber error_number, Step label);
  Step MenuFileNotFound();
  Step GeneralReport(rewrite::textfile::ErrorNumber error_number, Step label);
  void FatalReport(rewrite::textfile::ErrorNumber error_number, Step label);

  // Runs one of the routines (FormatMenuLine and the screen routines): a failure inside it counts
  // as one of the end step, whatever step called it.
  template <typename Routine>
  void CallRoutine(Routine&& routine);

  Services services_;
  ProgramState state_;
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
