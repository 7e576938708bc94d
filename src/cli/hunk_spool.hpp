#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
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
    if (held_ + bytes.size() <= kMemoryLimit) {
      std::memcpy(memory_.get() + held_, bytes.data(), bytes.size());
      held_ += bytes.size();
    } else {
      Spill(bytes);
    }
  }

  // One line of a hunk: its mark, its text and a line feed, appended at once.
  void AppendLine(char mark, std::string_view text) {
    if (held_ + text.size() + 2 > kMemoryLimit) {
      Append({&mark, 1});
      Append(text);
      Append("\n");
      return;
    }
    char* const line = memory_.get() + held_;
    line[0] = mark;
    std::memcpy(line + 1, text.data(), text.size());
    line[text.size() + 1] = '\n';
    held_ += text.size() + 2;
  }

  // Adds what it keeps to `buffer` when it is a little, in memory; else writes the buffer and
  // then what it keeps to `fd` (`what` names it in errors). Empties itself.
  void MoveTo(std::string& buffer, int fd, std::string_view what);

 private:
  static constexpr std::size_t kMemoryLimit = std::size_t{1} << 20;

  // Moves the memory part, and `bytes` with it, into the spool file.
  void Spill(std::string_view bytes);

  int spool_fd_;
  std::string what_;
  std::unique_ptr<char[]> memory_;
  std::size_t held_ = 0;
  // The hunk's bytes in the spool file, ahead of those in memory.
  std::uint64_t spooled_ = 0;
};

}  // namespace zormel::cli
