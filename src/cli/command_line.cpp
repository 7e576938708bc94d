#include "cli/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace zormel::cli {

const std::string_view kHelpText =
    "Usage: zormel [NAME]...\n"
    "  or:  zormel -c|-d NAME...\n"
    "  or:  zormel -a\n"
    "  or:  zormel -\n"
    "Tidies the menu definition files (NAME.MDF) of a DOS menu system: every title\n"
    "is centred in 70 characters, every explanation in 50, and the selections of\n"
    "each menu are filled out to one block width. The first rewrite of a file keeps\n"
    "its untouched text as NAME.###.\n"
    "\n"
    "Without a NAME, zormel opens its full-screen dialogue. Each NAME is rewritten\n"
    "in turn without any dialogue; NAME or NAME.MDF means the file spelt so, else\n"
    "the one file of that name in any case. Put -- before a glob of names.\n"
    "\n"
    "  -c, --check    write nothing; list each file that is not tidy, and every\n"
    "                 line that would stop a rewrite as FILE:LINE: words\n"
    "  -d, --diff     write nothing; show what a rewrite would change, as a unified\n"
    "                 diff that patch --binary applies\n"
    "      --color[=WHEN]\n"
    "                 colour the diff: always, never or auto (the default: on a\n"
    "                 terminal, unless NO_COLOR is set); trailing blanks in red\n"
    "  -a, --all      rewrite every menu file of the current directory\n"
    "  -              rewrite standard input to standard output\n"
    "  -h, --help     show this text and exit\n"
    "      --version  show the version and exit\n"
    "  --             end of the options: a NAME after it may begin with '-'\n"
    "\n"
    "Exit status: 0 done, for --check every file tidy, for --diff no file would\n"
    "change; 1 a file could not be rewritten, for --check some file not tidy, for\n"
    "--diff some file would change; 2 a wrong command line, or for --check and\n"
    "--diff a file could not be checked; 130 ended by Ctrl+C.\n";

const std::string_view kUsageLine =
    "Usage: zormel [-c|-d] [NAME]... | zormel -a | zormel -\n"
    "Try 'zormel --help' for more information.\n";

namespace {

enum LongOnly : int { kVersionOption = 256, kColorOption };

constexpr option kOptions[] = {
    {"check", no_argument, nullptr, 'c'},
    {"diff", no_argument, nullptr, 'd'},
    {"all", no_argument, nullptr, 'a'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersionOption},
    {"color", optional_argument, nullptr, kColorOption},
    {nullptr, 0, nullptr, 0},
};

// Called with 'c', 'd' or 'a' only, so the default stands for 'a'. A short -c is reported as
// --check too.
std::string OptionName(int code) {
  switch (code) {
    case 'c':
      return "--check";
    case 'd':
      return "--diff";
    default:
      return "--all";
  }
}

// Whether "--name" (or a beginning of it, as getopt_long takes it) is one of the options.
bool IsLongOption(const std::string& dashed) {
  // The caller has made sure of the two dashes; substr would throw on a shorter string.
  const std::string_view name = std::string_view(dashed).substr(2);
  // "--=x" leaves an empty name, which every option would match as a beginning, so it is ruled out
  // first. The search stops before the last row, whose null name cannot become a string_view.
  return !name.empty() &&
         std::any_of(std::begin(kOptions), std::end(kOptions) - 1, [name](const option& known) {
           return std::string_view(known.name).starts_with(name);
         });
}

// The WHEN of --color; nothing for a word it does not know. Alone, --color is auto, as in diff.
std::optional<ColourWhen> ColourWhenOf(const char* when) {
  if (when == nullptr) return ColourWhen::kAuto;
  const std::string_view word = when;
  if (word == "auto") return ColourWhen::kAuto;
  if (word == "always") return ColourWhen::kAlways;
  if (word == "never") return ColourWhen::kNever;
  return std::nullopt;
}

// What is wrong with the option getopt_long has just refused. It sets optopt to the letter of
// a short option, to 0 for a long option it does not know, and to the code of a long option
// given a value; only after a long option is the refused argument the one before optind, since
// a short one may stand in the middle of a group (-Bx), which optind has not passed yet.
std::string WrongOption(const std::string& last_passed) {
  const bool known_code = std::any_of(std::begin(kOptions), std::end(kOptions) - 1,
                                      [](const option& known) { return known.val == optopt; });
  if (optopt != 0 && !known_code) {
    return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
  }
  const std::string name = last_passed.substr(0, last_passed.find('='));
  if (name != last_passed && IsLongOption(name)) return "option '" + name + "' takes no value";
  return "unknown option '" + name + "'";
}

// True for an empty string as well, so `zormel -c ""` is answered with "an empty menu name".
bool IsBlank(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; });
}

// Whether the names suit the action; the first thing wrong with them otherwise.
std::optional<std::string> NamesMisfit(const CommandLine& line, int mode_option) {
  const auto& names = line.names;
  if (line.action == Action::kAll) {
    if (!names.empty()) return "--all takes no menu name";
    return std::nullopt;
  }
  if (line.action != Action::kRewrite && names.empty()) {
    return OptionName(mode_option) + " needs a menu name";
  }
  // A tail of blanks alone is the dialogue, as it always was; among other names it can be
  // nothing but a slip.
  if ((names.size() > 1 || line.action != Action::kRewrite) &&
      std::any_of(names.begin(), names.end(), IsBlank)) {
    return "an empty menu name";
  }
  // Standard input can be read to its end only once. This test comes before the next one, so
  // `zormel - -` is told "given twice" and `zormel - X` "rewritten alone".
  if (std::count(names.begin(), names.end(), "-") > 1) return "standard input (-) given twice";
  if (line.action == Action::kRewrite && names.size() > 1 &&
      std::find(names.begin(), names.end(), "-") != names.end()) {
    return "standard input (-) is rewritten alone";
  }
  return std::nullopt;
}

}  // namespace

std::variant<CommandLine, UsageError> ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool colour_given = false;
  int mode_option = 0;
  // Zero, not one: glibc then starts over, so that the command line can be parsed again.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv, "cdah", kOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 'h':
        help = true;
        break;
      case kVersionOption:
        version = true;
        break;
      case kColorOption: {
        const auto when = ColourWhenOf(optarg);
        if (!when) {
          return UsageError{"invalid argument '" + std::string(optarg) +
                            "' for '--color' (always, never or auto)"};
        }
        line.colour = *when;
        colour_given = true;
        break;
      }
      case 'c':
      case 'd':
      case 'a':
        if (mode_option != 0 && mode_option != code) {
          return UsageError{OptionName(mode_option) + " and " + OptionName(code) +
                            " cannot be combined"};
        }
        mode_option = code;
        line.action = code == 'c' ? Action::kCheck : code == 'd' ? Action::kDiff : Action::kAll;
        break;
      default:
        return UsageError{WrongOption(argv[optind - 1])};
    }
  }
  if (help) return CommandLine{Action::kHelp, {}};
  if (version) return CommandLine{Action::kVersion, {}};
  if (colour_given && line.action != Action::kDiff) return UsageError{"--color goes with --diff"};
  line.names.assign(argv + optind, argv + argc);
  if (auto misfit = NamesMisfit(line, mode_option)) return UsageError{std::move(*misfit)};
  if (line.action == Action::kRewrite && line.names.size() == 1 && line.names[0] == "-") {
    line.action = Action::kFilter;
  }
  return line;
}

}  // namespace zormel::cli
