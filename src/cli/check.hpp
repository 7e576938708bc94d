#pragma once

#include <string>

#include "cli/review.hpp"

namespace zormel::cli {

// Whether the menu file is tidy (see IsTidy), without writing anything anywhere: the run finds
// and opens the file as a rewrite does, then one reading judges it. Prints the name of a file
// that is not tidy on standard output, and every line that would stop a rewrite on standard
// error as "NAME:LINE: words"; such a file is not checked. "-" is standard input, copied into a
// file of no name first.
Verdict Check(const std::string& name);

}  // namespace zormel::cli
