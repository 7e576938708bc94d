#pragma once

#include <string>
#include <vector>

namespace zormel::testing {

struct ProcessResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the built zormel in the current directory with these arguments, standard input from
// /dev/null and both outputs caught, and waits for it.
ProcessResult RunZormel(const std::vector<std::string>& arguments);

}  // namespace zormel::testing
