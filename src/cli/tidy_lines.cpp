#include "cli/tidy_lines.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "rewrite/format_line.hpp"
#include "run/line_problems.hpp"

namespace zormel::cli {
namespace {

using dos::Failure;
using rewrite::FieldLayout;
using rewrite::FormatCall;

std::optional<FieldLayout> LayoutFor(const FormatCall& call, int width) {
  try {
    return rewrite::LayoutOf(static_cast<int>(call.text.size()), width, call.mode, call.limit);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Whether `line` is its kind character and its text laid out as FormatMenuLine lays it out. The
// call's text is the line's own without the blanks around it (FormatCallFor), so only the
// lengths need a look: the blanks before it, the text whole, the line's length.
bool InForm(std::string_view line, const FormatCall& call, const FieldLayout& layout) {
  if (line.size() != call.kind.size() + layout.size()) return false;
  if (call.text.empty()) return true;
  const auto before = static_cast<std::size_t>(call.text.data() - line.data()) - call.kind.size();
  return before == layout.before && layout.shown == call.text.size();
}

}  // namespace

void MenuSelections::Add(const MenuSelections& later) {
  widths.Keep(later.widths);
  measured = std::max(measured, later.measured);
  longest = std::max(longest, later.longest);
}

bool MenuSelections::Overfull() const {
  return std::max(measured + longest, 2 * longest) > dos::kMaxTextLength;
}

TidyLines::TidyLines(bool past_measure, std::function<void(const Problem&)> problem)
    : problem_(std::move(problem)), past_measure_(past_measure) {}

void TidyLines::Report(int line, std::string words) {
  tidy_ = false;
  problem_({line, std::move(words)});
}

void TidyLines::LineTooLong(int number) { Report(number, run::LineTooLong()); }

void TidyLines::TitleOrExplanation(std::string_view line, const FormatCall& call, int number) {
  if (call.kind == "%") StartMenu();
  const auto layout = LayoutFor(call, call.width);
  if (!layout) {
    Report(number, run::TextTooLongForField(call.kind.front(), static_cast<int>(call.text.size()),
                                            call.width));
  } else if (tidy_ && !InForm(line, call, *layout)) {
    tidy_ = false;
  }
}

void TidyLines::StartMenu() {
  // The menu before the first title goes on from the stretch before: whether it is overfull is
  // for the whole file's judgement to say.
  if (titles() == 1) {
    before_first_title_ = menu_;
  } else if (menu_.Overfull()) {
    overfull_.push_back({menu_.index, menu_.measured});
  }
  menu_ = {titles(), past_measure_ ? BlockWidths::Zero() : BlockWidths::Any()};
}

void TidyLines::KeepWidthsOf(std::string_view line, const FormatCall& call) {
  const int length = static_cast<int>(call.text.size());
  // The block of a selection line of this length, with its outer blanks or without.
  const int size = static_cast<int>(line.size()) - static_cast<int>(call.kind.size());
  std::array<BlockWidths::Range, BlockWidths::kMostAllowed> allowed{};
  std::size_t count = 0;
  for (const int block : {size - 2, size}) {
    if (block < length) continue;
    const auto layout = LayoutFor(call, block);
    if (!layout || !InForm(line, call, *layout)) continue;
    // Past the first "#" line the formatter takes the longer of the menu's width and the
    // text's own, so a block as wide as its text allows any width up to it.
    allowed[count++] = {past_measure_ && block == length ? 0 : block, block};
  }
  menu_.widths.Keep({allowed.data(), count});
  tidy_ = !menu_.widths.empty();
}

}  // namespace zormel::cli
