#pragma once

namespace zormel::cli {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that the program was started without,
// so that no file it opens later takes that number and receives what is meant for standard
// output or standard error. False when /dev/null cannot be opened.
bool OpenClosedStandardDescriptors();

}  // namespace zormel::cli
