#pragma once

#include <cstddef>
#include <string>

namespace zormel::testing {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

// The start of a command line that runs what follows it with these limits: `address_space`
// bytes of address space (none when 0), file writes cut at `file_size` bytes. Threads get stacks
// of `thread_stack` bytes, the usual 8 MiB unless told, whatever the shell's limit, since their
// stacks count in the address space.
inline std::string Limited(std::size_t address_space, std::size_t file_size,
                           std::size_t thread_stack = 8 * kMiB) {
  std::string command =
      "prlimit --fsize=" + std::to_string(file_size) + " --stack=" + std::to_string(thread_stack);
  if (address_space != 0) command += " --as=" + std::to_string(address_space);
  return command + " -- ";
}

// Limits in which no thread with the usual stack can start, since the stacks are larger than
// the whole address space, while the program has room to spare beside that. Threads that ask
// for a stack of their own size (as the rewrite's formatting helpers do) still start.
inline std::string WithoutRoomForAThread(std::size_t file_size) {
  return Limited(24 * kMiB, file_size, 32 * kMiB);
}

}  // namespace zormel::testing
