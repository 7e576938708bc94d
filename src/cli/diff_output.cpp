#include "cli/diff_output.hpp"

#include <utility>

#include "cli/descriptor_io.hpp"

namespace zormel::cli {
namespace {

constexpr std::string_view kWriteError = "write error";

// As the hunk header writes a side: the first line and the count, the count left out when it
// is 1, and for an empty side the line after which it stands.
std::string Range(std::uint64_t first, std::uint64_t lines) {
  if (lines == 1) return std::to_string(first + 1);
  return std::to_string(lines == 0 ? first : first + 1) + "," + std::to_string(lines);
}

}  // namespace

std::string HunkHeader(std::uint64_t before_first, std::uint64_t before_lines,
                       std::uint64_t after_first, std::uint64_t after_lines, bool colour) {
  std::string header;
  if (colour) header += diff_colours::kCyan;
  header +=
      "@@ -" + Range(before_first, before_lines) + " +" + Range(after_first, after_lines) + " @@";
  if (colour) header += diff_colours::kReset;
  header += '\n';
  return header;
}

void DiffOutput::FileHeaders(std::string_view before_label, std::string_view after_label) {
  for (const auto& [mark, label] : {std::pair{"--- ", before_label}, {"+++ ", after_label}}) {
    if (colour()) buffer_ += diff_colours::kBold;
    buffer_ += mark;
    buffer_ += label;
    if (colour()) buffer_ += diff_colours::kReset;
    buffer_ += '\n';
  }
}

void DiffOutput::EndHunk(std::uint64_t before_first, std::uint64_t before_lines,
                         std::uint64_t after_first, std::uint64_t after_lines) {
  buffer_ += HunkHeader(before_first, before_lines, after_first, after_lines, colour());
  spool_.MoveTo(buffer_, fd_, kWriteError);
  if (buffer_.size() >= kBufferSize) Flush();
}

void DiffOutput::Hunks(std::string_view text) {
  if (buffer_.size() + text.size() < kBufferSize) {
    buffer_ += text;
    return;
  }
  // Large text goes out as it is, not copied into the buffer first.
  Flush();
  WriteAll(fd_, text, kWriteError);
}

void DiffOutput::Flush() {
  WriteAll(fd_, buffer_, kWriteError);
  buffer_.clear();
}

}  // namespace zormel::cli
