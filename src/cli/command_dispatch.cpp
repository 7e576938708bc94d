/*
 * Turns the parsed command line into one action and folds the outcomes of its names into a single
 * exit code. RunCommandLine parses first, so a usage error returns before any action starts;
 * Perform then picks the action, with Rewrite looping over whole program runs and Review over
 * verdicts. In both loops a break returns at once, while a name that merely fails is remembered
 * and the next one still gets its turn. A std::system_error thrown on the way ends the loop and
 * becomes an exit code in RunCommandLine.
 */
#include "cli/command_dispatch.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/check.hpp"
#include "cli/command_line.hpp"
#include "cli/descriptor_io.hpp"
#include "cli/real_services.hpp"
#include "cli/review.hpp"

namespace zormel::cli {
namespace {

constexpr int kExitUsage = 2;
// --check and --diff: some file would change; one could not be checked.
constexpr int kExitWouldChange = 1;
constexpr int kExitNotChecked = 2;

void SayOnStandardError(std::string_view words) { std::cerr << "zormel: " << words << '\n'; }

// Each name is one command-line run of its own, exactly as `zormel NAME` alone; no name is
// the dialogue.
int Rewrite(const std::vector<std::string>& names) {
  if (names.empty()) return RunProgram({}, {}, std::cout).exit_code;
  int exit_code = run::kExitNormal;
  for (const std::string& name : names) {
    const std::string_view argument = name;
    const int code = RunProgram({&argument, 1}, {}, std::cout).exit_code;
    if (code == run::kExitBreak) return code;
    // Names that succeed later do not reset this: success, failure, success ends in kExitFailure.
    if (code != run::kExitNormal) exit_code = run::kExitFailure;
  }
  return exit_code;
}

// Colours as asked; by default for a terminal only, and never when the user has asked for none.
bool DiffInColour(ColourWhen when) {
  if (when != ColourWhen::kAuto) return when == ColourWhen::kAlways;
  const char* no_color = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as not set.
  return ::isatty(STDOUT_FILENO) && (no_color == nullptr || no_color[0] == '\0');
}

int Review(const CommandLine& line) {
  if (line.action == Action::kFilter) {
    switch (Filter()) {
      case Verdict::kBreak:
        return run::kExitBreak;
      case Verdict::kNotChecked:
        return run::kExitFailure;
      // Changed or not, the filter has done its work, so both verdicts are a success here, unlike
      // under --check and --diff.
      default:
        return run::kExitNormal;
    }
  }
  const bool colour = DiffInColour(line.colour);
  int exit_code = run::kExitNormal;
  for (const std::string& name : line.names) {
    // The filter has returned above, so an action other than kCheck is kDiff here.
    const Verdict verdict = line.action == Action::kCheck ? Check(name) : Diff(name, colour);
    switch (verdict) {
      case Verdict::kBreak:
        return run::kExitBreak;
      case Verdict::kNotChecked:
        exit_code = kExitNotChecked;
        break;
      case Verdict::kChanged:
        // Only raises the code from normal, so that it never hides a file that could not be
        // checked: changed, not checked, changed gives 1, 2, 2.
        if (exit_code == run::kExitNormal) exit_code = kExitWouldChange;
        break;
      case Verdict::kUnchanged:
        break;
    }
  }
  return exit_code;
}

int Perform(const CommandLine& line) {
  switch (line.action) {
    case Action::kHelp:
      WriteToStandardOutput(kHelpText);
      return run::kExitNormal;
    case Action::kVersion:
      WriteToStandardOutput("zormel " ZORMEL_VERSION "\n");
      return run::kExitNormal;
    case Action::kRewrite:
      return Rewrite(line.names);
    case Action::kAll:
      return RunProgram({}, {.all_without_dialogue = true}, std::cout).exit_code;
    case Action::kFilter:
    case Action::kCheck:
    case Action::kDiff:
      return Review(line);
  }
  return run::kExitFailure;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  const auto parsed = ParseCommandLine(argc, argv);
  if (const auto* usage_error = std::get_if<UsageError>(&parsed)) {
    SayOnStandardError(usage_error->message);
    std::cerr << kUsageLine;
    return kExitUsage;
  }
  const auto& line = std::get<CommandLine>(parsed);
  try {
    return Perform(line);
  } catch (const std::system_error& error) {
    SayOnStandardError(error.what());
    const bool reviewing = line.action == Action::kCheck || line.action == Action::kDiff;
    // For --check and --diff, 1 already means that a file would change, so an error has to end in
    // 2.
    return reviewing ? kExitNotChecked : run::kExitFailure;
  }
}

}  // namespace zormel::cli
