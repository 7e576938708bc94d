#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "files/file_identity.hpp"
#include "run/program.hpp"

namespace zormel::cli {

struct ProgramOutcome {
  int exit_code;
  // The menu file and the work file of the run's last file, as the program named them.
  std::string file_name;
  std::string work_name;
  // The menu file as the rewrite found it when it opened it, if it got so far.
  std::optional<files::FileStamp> menu_file_read;
};

// One run of the program as the shell starts it: fresh channels, reports on standard error, the
// fatal report on `standard_output`, COMSPEC for the listing, the controlling terminal for the
// dialogue, and the wait for a key after the fatal report when someone sits at the console.
ProgramOutcome RunProgram(std::span<const std::string_view> arguments, run::RunOptions options,
                          std::ostream& standard_output);

}  // namespace zormel::cli
