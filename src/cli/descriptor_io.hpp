#pragma once

#include <cstddef>
#include <string_view>

// Whole files read, written and copied a block at a time through file descriptors, unbuffered,
// so that a refusal of the system (a full disk, a closed pipe) is seen at once. Each throws
// std::system_error with the system's errno and `what` (the file's name) for a refusal.
namespace zormel::cli {

inline constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

void WriteAll(int fd, std::string_view bytes, std::string_view what);

// Everything from `from` up to its end onto `to`.
void CopyAll(int from, std::string_view from_what, int to, std::string_view to_what);

// As coreutils say it when standard output refuses: "write error: No space left on device".
void WriteToStandardOutput(std::string_view bytes);

}  // namespace zormel::cli
