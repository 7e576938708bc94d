#pragma once

#include <string_view>
#include <system_error>

namespace zormel::cli {

// Writes all of `bytes` to standard output, unbuffered, so that a refusal (a full disk, a closed
// pipe) is seen at once: throws std::system_error with the system's errno then.
void WriteToStandardOutput(std::string_view bytes);

// Copies the whole file open on `fd` to standard output, a block at a time; the errors of
// reading it and those of WriteToStandardOutput.
void CopyToStandardOutput(int fd);

}  // namespace zormel::cli
