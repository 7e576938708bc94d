#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zormel::run {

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
  // How many menu files of an All run are read and written ahead of their turn while the work
  // files before them are synced (see LookAhead); 0 rewrites them strictly one at a time. With
  // fewer the run still waits for syncs; more cost more in helper threads than they save.
  int files_prepared_ahead = 4;
};

}  // namespace zormel::run
