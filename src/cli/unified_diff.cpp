/*
 * Splits two texts into lines, lets dtl compute the edit script and group it into hunks, and
 * writes these out as text. The lines are views into the caller's texts from the split to the last
 * hunk, so both texts must stay alive and unchanged until UnifiedDiff returns. Headers and hunks
 * go through one method that handles line feeds and colours for them all.
 */
#include "cli/unified_diff.hpp"

#include <dtl/dtl.hpp>
#include <vector>

namespace zormel::cli {
namespace {

using Lines = std::vector<std::string_view>;
using LineDiff = dtl::Diff<std::string_view, Lines>;
using Hunk = dtl::uniHunk<std::pair<std::string_view, dtl::elemInfo>>;

// Each piece keeps its line feed, so "a\nb" gives "a\n" and "b", and a last "b" differs from a
// "b\n". An empty text gives no lines.
Lines SplitAfterLineFeeds(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

class DiffWriter {
 public:
  explicit DiffWriter(bool colour) : colour_(colour) {}

  // One line of the diff: its mark, its text without the line feed, in the colour when colours
  // are on; the line feed, or patch's note for a last line without one.
  void Line(std::string_view colour, std::string_view mark, std::string_view line) {
    const bool ends = line.ends_with('\n');
    if (ends) line.remove_suffix(1);
    if (colour_) text_ += colour;
    text_ += mark;
    text_ += line;
    // The reset comes before the line feed, so that no colour runs on into the next line.
    if (colour_) text_ += kReset;
    text_ += '\n';
    if (!ends) text_ += "\\ No newline at end of file\n";
  }

  void Hunk(const Hunk& hunk) {
    // dtl counts an empty side from 1; the format wants the line before it, 0.
    const long long before_start = hunk.b == 0 ? 0 : hunk.a;
    // Two lines added to an empty text thus get the header "@@ -0,0 +1,2 @@".
    const long long after_start = hunk.d == 0 ? 0 : hunk.c;
    Line(kCyan, "",
         "@@ -" + std::to_string(before_start) + "," + std::to_string(hunk.b) + " +" +
             std::to_string(after_start) + "," + std::to_string(hunk.d) + " @@\n");
    // common[0] holds the context before the change and common[1] the context after it; unchanged
    // lines between two changes of one hunk come through the default case below.
    for (const auto& [line, info] : hunk.common[0]) Line("", " ", line);
    for (const auto& [line, info] : hunk.change) {
      switch (info.type) {
        case dtl::SES_DELETE:
          Line(kRed, "-", line);
          break;
        case dtl::SES_ADD:
          Line(kGreen, "+", line);
          break;
        default:
          Line("", " ", line);
          break;
      }
    }
    for (const auto& [line, info] : hunk.common[1]) Line("", " ", line);
  }

  // Moves the text out, so it is the last call on a writer.
  std::string Take() { return std::move(text_); }

  static constexpr std::string_view kBold = "\x1b[1m";
  static constexpr std::string_view kCyan = "\x1b[36m";
  static constexpr std::string_view kRed = "\x1b[31m";
  static constexpr std::string_view kGreen = "\x1b[32m";

 private:
  static constexpr std::string_view kReset = "\x1b[m";

  bool colour_;
  std::string text_;
};

}  // namespace

std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        bool colour) {
  // Without this, equal texts would still get the two header lines, and Diff, which takes an empty
  // result for no change, would report one.
  if (before == after) return {};
  LineDiff diff(SplitAfterLineFeeds(before), SplitAfterLineFeeds(after));
  // The order is fixed: the hunks are built from the edit script that compose() finds, and
  // getUniHunks() only hands them over.
  diff.compose();
  diff.composeUnifiedHunks();
  DiffWriter writer(colour);
  const std::string names(name);
  // The line feed is added because Line would otherwise put the note about a missing newline under
  // each header.
  writer.Line(DiffWriter::kBold, "--- ", names + "\n");
  writer.Line(DiffWriter::kBold, "+++ ", names + "\n");
  for (const Hunk& hunk : diff.getUniHunks()) writer.Hunk(hunk);
  return writer.Take();
}

}  // namespace zormel::cli
