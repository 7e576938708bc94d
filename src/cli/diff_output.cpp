#include "cli/diff_output.hpp"

#include "cli/blocks.hpp"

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

// As the hunk header writes a side: the first line and the count, the count left out when it
// is 1, and for an empty side the line after which it stands.
std::string Range(std::uint64_t first, std::uint64_t lines) {
  if (lines == 1) return std::to_string(first + 1);
  return std::to_string(lines == 0 ? first : first + 1) + "," + std::to_string(lines);
}

}  // namespace

void DiffOutput::FileHeaders(std::string_view before_label, std::string_view after_label) {
  for (const auto& [mark, label] : {std::pair{"--- ", before_label}, {"+++ ", after_label}}) {
    Colour(kBold);
    Append(mark);
    Append(label);
    Colour(kReset);
    Append("\n");
  }
}

void DiffOutput::HunkHeader(std::uint64_t before_first, std::uint64_t before_lines,
                            std::uint64_t after_first, std::uint64_t after_lines) {
  Colour(kCyan);
  Append("@@ -" + Range(before_first, before_lines) + " +" + Range(after_first, after_lines) +
         " @@");
  Colour(kReset);
  Append("\n");
}

void DiffOutput::Line(DiffLine kind, std::string_view text, bool ended) {
  BeginLine(kind);
  if (colour_ && kind == DiffLine::kAdded) {
    // The CR of the line's end stays behind the blanks shown.
    std::string_view body = text;
    if (body.ends_with('\r')) body.remove_suffix(1);
    // npos + 1 is 0: a line of blanks alone.
    const std::size_t blanks = body.find_last_not_of(" \t") + 1;
    Append(body.substr(0, blanks));
    if (blanks < body.size()) {
      Colour(kReset);
      Colour(kOnRed);
      Append(body.substr(blanks));
    }
    Append(text.substr(body.size()));
  } else {
    Append(text);
  }
  EndLine(ended);
}

void DiffOutput::BeginLine(DiffLine kind) {
  const auto index = static_cast<std::size_t>(kind);
  line_coloured_ = kind != DiffLine::kContext;
  if (line_coloured_) Colour(kColours[index]);
  Append(kMarks[index]);
}

void DiffOutput::EndLine(bool ended) {
  if (line_coloured_) Colour(kReset);
  Append("\n");
  if (!ended) Append("\\ No newline at end of file\n");
}

void DiffOutput::Flush() {
  WriteAll(fd_, buffer_, "write error");
  buffer_.clear();
}

void DiffOutput::Append(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBlockSize) {
    Flush();
    // A long piece goes out at once instead of through the buffer.
    if (bytes.size() > kBlockSize) {
      WriteAll(fd_, bytes, "write error");
      return;
    }
  }
  buffer_ += bytes;
}

void DiffOutput::Colour(std::string_view sequence) {
  if (colour_ && !sequence.empty()) Append(sequence);
}

}  // namespace zormel::cli
