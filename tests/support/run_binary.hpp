#pragma once

#include <string>
#include <vector>

namespace zormel::testing {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Where the program's standard input comes from, and a file its standard output goes to instead
// of being caught (empty: caught).
struct Redirections {
  std::string standard_input = "/dev/null";
  std::string standard_output = {};
};

// Runs the built zormel in the current directory with these arguments, both outputs caught
// unless redirected, and waits for it.
ProcessResult RunZormel(const std::vector<std::string>& arguments,
                        const Redirections& redirections = {});

}  // namespace zormel::testing
