#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The Linux command line beside the DOS one: options in the POSIX way (getopt_long), any number
// of menu names, "-" for standard input.
namespace zormel::cli {

enum class Action {
  kRewrite,  // each name rewritten as `zormel NAME` does it; no name: the dialogue
  kFilter,   // standard input rewritten to standard output
  kCheck,    // the names whose rewrite would change them
  kDiff,     // what a rewrite would change, as a unified diff
  kAll,      // the All run without the dialogue
  kHelp,
  kVersion,
};

// When --diff colours its output (--color=WHEN).
enum class ColourWhen {
  kAuto,  // on a terminal, unless NO_COLOR is set to something
  kAlways,
  kNever,
};

struct CommandLine {
  Action action = Action::kRewrite;
  // The menu names, one an argument, as given; "-" is standard input.
  std::vector<std::string> names;
  ColourWhen colour = ColourWhen::kAuto;
};

// What was wrong with the command line, in one line without the program's name.
struct UsageError {
  std::string message;
};

// An argument that starts with "-" is an option, wherever it stands, until "--"; "-" alone is a
// name. Help and version win over everything else.
std::variant<CommandLine, UsageError> ParseCommandLine(int argc, char** argv);

// The text of --help, every line within 80 columns.
extern const std::string_view kHelpText;
// The line an unknown option or a wrong combination is answered with, on standard error.
extern const std::string_view kUsageLine;

}  // namespace zormel::cli
