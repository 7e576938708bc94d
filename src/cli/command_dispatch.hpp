#pragma once

namespace zormel::cli {

// Runs what the command line asks for and returns the exit code: each name rewritten in turn
// (1 when any of them failed), the dialogue without one, --check and --diff (0 nothing would
// change, 1 something would, 2 a file could not be checked), --all, the filter "-", --help and
// --version (1 when standard output refuses them), and 2 for a wrong command line, which
// touches nothing.
int RunCommandLine(int argc, char** argv);

}  // namespace zormel::cli
