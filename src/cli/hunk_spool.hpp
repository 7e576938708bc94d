#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zormel::cli {

// The text of a hunk, kept until its header, which counts its lines, has been written: in memory
// up to a limit, the rest in a spool file, so that memory stays small for a hunk of any size.
// Failed writes and reads throw std::system_error.
class HunkSpool {
 public:
  // `spool_fd` is open for reading and writing, on an empty file of this spool's own; `what`
  // names it in errors.
  HunkSpool(int spool_fd, std::string what);

  void Append(std::string_view bytes) {
    if (memory_.size() + bytes.size() <= kMemoryLimit) {
      memory_ += bytes;
    } else {
      Spill(bytes);
    }
  }

  // Adds what it keeps to `buffer` when it all lies in memory; else writes the buffer and then
  // what it keeps to `fd` (`what` names it in errors). Empties itself.
  void MoveTo(std::string& buffer, int fd, std::string_view what);

 private:
  static constexpr std::size_t kMemoryLimit = std::size_t{1} << 20;

  // Moves the memory part, and `bytes` with it, into the spool file.
  void Spill(std::string_view bytes);

  int spool_fd_;
  std::string what_;
  std::string memory_;
  // The hunk's bytes in the spool file, ahead of memory_.
  std::uint64_t spooled_ = 0;
};

}  // namespace zormel::cli
