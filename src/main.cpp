#include <csignal>
#include <cstdlib>

#include "cli/command_dispatch.hpp"
#include "cli/standard_descriptors.hpp"

int main(int argc, char** argv) {
  // Before anything is opened; without /dev/null there is nowhere safe to say so.
  if (!zormel::cli::OpenClosedStandardDescriptors()) return EXIT_FAILURE;
  // A write past the file-size limit (ulimit -f) must fail like a full disk, so that the trap
  // reports error 61 and the menu file stays as it was; by default the signal would end the
  // program with nothing said.
  std::signal(SIGXFSZ, SIG_IGN);
  return zormel::cli::RunCommandLine(argc, argv);
}
