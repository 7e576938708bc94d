#include "cli/diff_output.hpp"

#include <utility>

#include "cli/descriptor_io.hpp"

namespace zormel::cli {
namespace {

constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kCyan = "\x1b[36m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kGreen = "\x1b[32m";
constexpr std::string_view kOnRed = "\x1b[41m";
constexpr std::string_view kReset = "\x1b[m";

constexpr std::string_view kMarks[] = {" ", "-", "+"};
constexpr std::string_view kColours[] = {"", kRed, kGreen};

constexpr std::string_view kWriteError = "write error";

// As the hunk header writes a side: the first line and the count, the count left out when it
// is 1, and for an empty side the line after which it stands.
std::string Range(std::uint64_t first, std::uint64_t lines) {
  if (lines == 1) return std::to_string(first + 1);
  return std::to_string(lines == 0 ? first : first + 1) + "," + std::to_string(lines);
}

}  // namespace

void DiffOutput::FileHeaders(std::string_view before_label, std::string_view after_label) {
  for (const auto& [mark, label] : {std::pair{"--- ", before_label}, {"+++ ", after_label}}) {
    if (colour_) buffer_ += kBold;
    buffer_ += mark;
    buffer_ += label;
    if (colour_) buffer_ += kReset;
    buffer_ += '\n';
  }
}

void DiffOutput::Line(DiffLine kind, std::string_view text, bool ended) {
  // Most lines have neither colours nor a missing line feed: they go to the spool whole.
  if (ended && (!colour_ || kind == DiffLine::kContext)) {
    spool_.AppendLine(kMarks[static_cast<std::size_t>(kind)][0], text);
    return;
  }
  BeginLine(kind);
  if (colour_ && kind == DiffLine::kAdded) {
    // The CR of the line's end stays behind the blanks shown.
    std::string_view body = text;
    if (body.ends_with('\r')) body.remove_suffix(1);
    // npos + 1 is 0: a line of blanks alone.
    const std::size_t blanks = body.find_last_not_of(" \t") + 1;
    spool_.Append(body.substr(0, blanks));
    if (blanks < body.size()) {
      Colour(kReset);
      Colour(kOnRed);
      spool_.Append(body.substr(blanks));
    }
    spool_.Append(text.substr(body.size()));
  } else {
    spool_.Append(text);
  }
  EndLine(ended);
}

void DiffOutput::BeginLine(DiffLine kind) {
  const auto index = static_cast<std::size_t>(kind);
  line_coloured_ = kind != DiffLine::kContext;
  if (line_coloured_) Colour(kColours[index]);
  spool_.Append(kMarks[index]);
}

void DiffOutput::EndLine(bool ended) {
  if (line_coloured_) Colour(kReset);
  spool_.Append("\n");
  if (!ended) spool_.Append("\\ No newline at end of file\n");
}

void DiffOutput::EndHunk(std::uint64_t before_first, std::uint64_t before_lines,
                         std::uint64_t after_first, std::uint64_t after_lines) {
  if (colour_) buffer_ += kCyan;
  buffer_ +=
      "@@ -" + Range(before_first, before_lines) + " +" + Range(after_first, after_lines) + " @@";
  if (colour_) buffer_ += kReset;
  buffer_ += '\n';
  spool_.MoveTo(buffer_, fd_, kWriteError);
  if (buffer_.size() >= kBufferSize) Flush();
}

void DiffOutput::Flush() {
  WriteAll(fd_, buffer_, kWriteError);
  buffer_.clear();
}

}  // namespace zormel::cli
