#include "cli/tidy_check.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/block_widths.hpp"
#include "cli/raw_text.hpp"
#include "dos/errno_map.hpp"
#include "dos/failure.hpp"
#include "files/text_reader.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/menu_passes.hpp"
#include "rewrite/menu_table.hpp"
#include "run/line_problems.hpp"

namespace zormel::cli {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using files::TextReader;
using rewrite::FieldLayout;
using rewrite::FormatCall;

constexpr std::string_view kLineEnd = "\r\n";
// The lines the look at a file's tidiness needs to see: the rest is tidy where it stands whole
// with CR LF.
constexpr files::LineKinds kLookedAt("#%*?");
constexpr files::LineKinds kTitlesAndSelections("%*");
constexpr std::size_t kHalfTheLongestText = dos::kMaxTextLength / 2;

// A reader of the file from its start, on a descriptor of its own that shares the file's offset:
// only the reader moves it, the raw look reads by position.
TextReader ReaderFromStart(int fd) {
  files::UniqueFd own(::dup(fd));
  if (own.get() < 0 || ::lseek(own.get(), 0, SEEK_SET) < 0) {
    throw dos::SystemFailure(errno, dos::FileOperation::kRead);
  }
  return TextReader(std::move(own));
}

// Every line of the file as the rewrite reads it: `plain` is called with the bytes of each run of
// plain lines that do not begin with one of `kinds` (see TextReader::PassPlainLines), `line` with
// every other line, or with nothing for a line too long to read.
template <typename Plain, typename Line>
void ForEachLine(TextReader& reader, const files::LineKinds& kinds, Plain&& plain, Line&& line) {
  while (!reader.AtEndOfFile()) {
    int passed = 0;
    if (const std::string_view lines = reader.PassPlainLines(kinds, passed); !lines.empty()) {
      reader.CountLinesRead(passed);
      plain(lines);
      continue;
    }
    std::optional<std::string_view> text;
    try {
      text = reader.ReadTextLine();
    } catch (const Failure& failure) {
      if (failure.refusal() || failure.error_number() != ErrorNumber::kIllegalFunctionCall) throw;
      reader.PassOverlongLine();
    }
    line(text);
  }
}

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

// A menu whose block, filled out, passes the longest text somewhere: its number and the width
// pass 1 gives it.
struct OverfullMenu {
  int index;
  int measured;
};

// One reading of the file for its tidiness and for the problems that each line shows alone.
class TidyReading {
 public:
  TidyReading(int fd, const std::function<void(const Problem&)>& problem)
      : raw_(fd), problem_(problem) {}

  void Read(TextReader& reader) {
    ForEachLine(
        reader, kLookedAt,
        [&](std::string_view plain) {
          // Each of them stands in the file as it is read, CR LF and all.
          if (tidy_) raw_.Skip(plain.size());
        },
        [&](std::optional<std::string_view> line) {
          if (!line) {
            Report(reader.lines_read(), run::LineTooLong());
          } else {
            Line(*line, reader.lines_read(), reader.LastLineStandsWithCrLf(*line));
          }
        });
    EndMenu();
    if (tidy_ && !raw_.AtEnd()) tidy_ = false;
  }

  bool tidy() const { return tidy_; }
  const std::vector<OverfullMenu>& overfull_menus() const { return overfull_; }

 private:
  void Report(int line, std::string words) {
    tidy_ = false;
    problem_({line, std::move(words)});
  }

  void Line(std::string_view line, int number, bool stands_with_line_end) {
    FormatCall call;
    if (rewrite::FormatCallFor(line, menus_, call)) {
      if (call.mode == rewrite::LineMode::kBlock) {
        Selection(line, call);
      } else {
        if (call.kind == "%") StartMenu();
        const auto layout = LayoutFor(call, call.width);
        if (!layout) {
          Report(number, run::TextTooLongForField(call.kind.front(),
                                                  static_cast<int>(call.text.size()), call.width));
        } else if (tidy_ && !InForm(line, call, *layout)) {
          tidy_ = false;
        }
      }
    } else if (!line.empty() && line.front() == '#') {
      past_measure_ = true;
    }
    // The line's own bytes need no second look: the reader hands out the file's bytes up to the
    // line's end, less its NULs. A CR LF right behind the line's length leaves no room for a NUL
    // dropped or a line ended otherwise (a CR, an LF, a Ctrl-Z or the file's end). Most lines
    // the reader has seen stand so in the file.
    if (tidy_) {
      raw_.Skip(line.size());
      if (stands_with_line_end) {
        raw_.Skip(kLineEnd.size());
      } else {
        tidy_ = raw_.Follows(kLineEnd);
      }
    }
  }

  void StartMenu() {
    EndMenu();
    menu_ = {menus_.pass2_MenuIndex, past_measure_ ? BlockWidths::Zero() : BlockWidths::Any()};
  }

  void EndMenu() {
    if (std::max(menu_.measured + menu_.longest, 2 * menu_.longest) > dos::kMaxTextLength) {
      overfull_.push_back({menu_.index, menu_.measured});
    }
  }

  void Selection(std::string_view line, const FormatCall& call) {
    const int length = static_cast<int>(call.text.size());
    menu_.longest = std::max(menu_.longest, length);
    // A menu can be overfull only when pass 1 measures one of its selections at more than half
    // the longest text, and such a line is longer than that half: shorter ones need no measure.
    if (!past_measure_ && line.size() > kHalfTheLongestText) {
      menu_.measured = std::max(menu_.measured, rewrite::MeasuredWidth(line));
    }
    if (!tidy_) return;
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

  struct Menu {
    int index = 0;
    BlockWidths widths = BlockWidths::Any();
    int measured = 0;
    int longest = 0;
  };

  RawText raw_;
  const std::function<void(const Problem&)>& problem_;
  // Only the menu counter of pass 2 is used: the widths are the ones being looked for.
  rewrite::MenuTable menus_;
  Menu menu_;
  bool past_measure_ = false;
  bool tidy_ = true;
  std::vector<OverfullMenu> overfull_;
};

// The selections of the overfull menus, each too long for its block, read again.
void ReportOverfullSelections(TextReader& reader, const std::vector<OverfullMenu>& overfull,
                              const std::function<void(const Problem&)>& problem) {
  rewrite::MenuTable menus;
  auto next = overfull.begin();
  ForEachLine(
      reader, kTitlesAndSelections, [](std::string_view) {},
      [&](std::optional<std::string_view> line) {
        FormatCall call;
        if (!line || !rewrite::FormatCallFor(*line, menus, call) ||
            call.mode != rewrite::LineMode::kBlock) {
          return;
        }
        while (next != overfull.end() && next->index < menus.pass2_MenuIndex) ++next;
        if (next == overfull.end() || next->index != menus.pass2_MenuIndex) return;
        const int width = std::max(next->measured, static_cast<int>(call.text.size()));
        if (!LayoutFor(call, width)) {
          problem({reader.lines_read(),
                   run::SelectionTooLong(static_cast<int>(call.text.size()), width)});
        }
      });
}

}  // namespace

bool IsTidy(int fd, const std::function<void(const Problem&)>& problem) {
  TidyReading reading(fd, problem);
  {
    TextReader reader = ReaderFromStart(fd);
    reading.Read(reader);
  }
  if (reading.overfull_menus().empty()) return reading.tidy();
  TextReader reader = ReaderFromStart(fd);
  ReportOverfullSelections(reader, reading.overfull_menus(), problem);
  return false;
}

}  // namespace zormel::cli
