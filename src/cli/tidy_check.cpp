#include "cli/tidy_check.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/raw_text.hpp"
#include "cli/tidy_in_pieces.hpp"
#include "cli/tidy_judgement.hpp"
#include "cli/tidy_lines.hpp"
#include "dos/errno_map.hpp"
#include "dos/failure.hpp"
#include "files/text_reader.hpp"
#include "rewrite/format_line.hpp"
#include "rewrite/menu_lines.hpp"
#include "rewrite/menu_table.hpp"
#include "rewrite/pieces/piece_lines.hpp"
#include "run/line_problems.hpp"

namespace zormel::cli {
namespace {

using dos::Failure;
using files::TextReader;
using rewrite::FormatCall;

constexpr std::string_view kLineEnd = "\r\n";
constexpr files::LineKinds kTitlesAndSelections("%*");

// A reader of the file from `offset`, on a descriptor of its own that shares the file's offset:
// only the reader moves it, the raw look reads by position.
TextReader ReaderAt(int fd, off_t offset) {
  files::UniqueFd own(::dup(fd));
  if (own.get() < 0 || ::lseek(own.get(), offset, SEEK_SET) < 0) {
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
      if (!rewrite::pieces::IsLineTooLong(failure)) throw;
      reader.PassOverlongLine();
    }
    line(text);
  }
}

// Judges the file open on `fd` from `offset` to its end line by line into `judgement`, the lines
// before counted.
void JudgeLineByLine(int fd, off_t offset, int lines_before, TidyJudgement& judgement,
                     const std::function<void(const Problem&)>& problem) {
  TextReader reader = ReaderAt(fd, offset);
  reader.CountLinesRead(lines_before);
  RawText raw(fd, offset);
  TidyLines stretch(judgement.past_measure(), problem);
  ForEachLine(
      reader, kJudgedLines,
      [&](std::string_view plain) {
        // Each of them stands in the file as it is read, CR LF and all.
        if (stretch.tidy()) raw.Skip(plain.size());
      },
      [&](std::optional<std::string_view> line) {
        if (!line) {
          stretch.LineTooLong(reader.lines_read());
          return;
        }
        stretch.Line(*line, reader.lines_read());
        // The line's own bytes need no second look: the reader hands out the file's bytes up to
        // the line's end, less its NULs. A CR LF right behind the line's length leaves no room
        // for a NUL dropped or a line ended otherwise (a CR, an LF, a Ctrl-Z or the file's end).
        // Most lines the reader has seen stand so in the file.
        if (!stretch.tidy()) return;
        raw.Skip(line->size());
        if (reader.LastLineStandsWithCrLf(*line)) {
          raw.Skip(kLineEnd.size());
        } else if (!raw.Follows(kLineEnd)) {
          stretch.Untidy();
        }
      });
  if (stretch.tidy() && !raw.AtEnd()) stretch.Untidy();
  judgement.Add(stretch);
}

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
        try {
          rewrite::LayoutOf(static_cast<int>(call.text.size()), width, call.mode, call.limit);
        } catch (const Failure&) {
          problem({reader.lines_read(),
                   run::SelectionTooLong(static_cast<int>(call.text.size()), width)});
        }
      });
}

// A file that cannot tell its size is judged line by line.
rewrite::pieces::PiecePlan PlanFor(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {};
  return rewrite::pieces::PlanFor(status);
}

}  // namespace

bool IsTidy(int fd, const std::function<void(const Problem&)>& problem) {
  return IsTidy(fd, 0, PlanFor(fd), problem);
}

bool IsTidy(int fd, off_t start, const rewrite::pieces::PiecePlan& plan,
            const std::function<void(const Problem&)>& problem) {
  TidyJudgement judgement;
  // All of it line by line, unless the pieces judge it or leave only a rest. A plan without
  // helpers, as for any small file, needs no reader for them.
  std::optional<RestOfFile> rest = RestOfFile{0, 0};
  if (plan.threads > 0) {
    TextReader reader = ReaderAt(fd, start);
    std::optional<RestOfFile> left;
    if (JudgeInPieces(reader, plan, judgement, problem, left)) rest = left;
  }
  if (rest) {
    JudgeLineByLine(fd, start + static_cast<off_t>(rest->offset), rest->lines_before, judgement,
                    problem);
  }
  judgement.Finish();
  if (judgement.overfull_menus().empty()) return judgement.tidy();
  TextReader reader = ReaderAt(fd, start);
  ReportOverfullSelections(reader, judgement.overfull_menus(), problem);
  return false;
}

}  // namespace zormel::cli
