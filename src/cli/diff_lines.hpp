#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zormel::cli {

enum class DiffLine { kContext, kRemoved, kAdded };

namespace diff_colours {
inline constexpr std::string_view kBold = "\x1b[1m";
inline constexpr std::string_view kCyan = "\x1b[36m";
inline constexpr std::string_view kRed = "\x1b[31m";
inline constexpr std::string_view kGreen = "\x1b[32m";
inline constexpr std::string_view kOnRed = "\x1b[41m";
inline constexpr std::string_view kReset = "\x1b[m";
}  // namespace diff_colours

// Bytes gathered in memory, as a HunkSpool gathers them.
struct TextSink {
  void Append(std::string_view bytes) { text.append(bytes); }
  void AppendLine(char mark, std::string_view line) {
    text += mark;
    text.append(line);
    text += '\n';
  }
  std::string text;
};

// The lines of a hunk as a unified diff writes them, each with its mark, appended to a Sink
// (a HunkSpool or a TextSink). With colours, for a terminal: removed lines red, added lines
// green with their trailing blanks on red, since blanks are most of what a rewrite changes.
template <typename Sink>
class DiffLines {
 public:
  DiffLines(Sink& sink, bool colour) : sink_(sink), colour_(colour) {}

  // One line of the hunk: its text without the line feed, and whether it had one.
  void Line(DiffLine kind, std::string_view text, bool ended) {
    // Most lines have neither colours nor a missing line feed: they go to the sink whole.
    if (ended && (!colour_ || kind == DiffLine::kContext)) {
      sink_.AppendLine(kMarks[static_cast<std::size_t>(kind)][0], text);
      return;
    }
    BeginLine(kind);
    if (colour_ && kind == DiffLine::kAdded) {
      // The CR of the line's end stays behind the blanks shown.
      std::string_view body = text;
      if (body.ends_with('\r')) body.remove_suffix(1);
      // npos + 1 is 0: a line of blanks alone.
      const std::size_t blanks = body.find_last_not_of(" \t") + 1;
      sink_.Append(body.substr(0, blanks));
      if (blanks < body.size()) {
        Colour(diff_colours::kReset);
        Colour(diff_colours::kOnRed);
        sink_.Append(body.substr(blanks));
      }
      sink_.Append(text.substr(body.size()));
    } else {
      sink_.Append(text);
    }
    EndLine(ended);
  }

  // A line too long to be looked at whole, in pieces: BeginLine, Piece as often as needed,
  // EndLine.
  void BeginLine(DiffLine kind) {
    const auto index = static_cast<std::size_t>(kind);
    line_coloured_ = kind != DiffLine::kContext;
    if (line_coloured_) Colour(kColours[index]);
    sink_.Append(kMarks[index]);
  }
  void Piece(std::string_view text) { sink_.Append(text); }
  void EndLine(bool ended) {
    if (line_coloured_) Colour(diff_colours::kReset);
    sink_.Append("\n");
    if (!ended) sink_.Append("\\ No newline at end of file\n");
  }

 protected:
  bool colour() const { return colour_; }

 private:
  static constexpr std::string_view kMarks[] = {" ", "-", "+"};
  static constexpr std::string_view kColours[] = {"", diff_colours::kRed, diff_colours::kGreen};

  void Colour(std::string_view sequence) {
    if (colour_) sink_.Append(sequence);
  }

  Sink& sink_;
  bool colour_;
  // The line begun last has a colour to end.
  bool line_coloured_ = false;
};

}  // namespace zormel::cli
