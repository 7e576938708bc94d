// The tidiness judged in pieces on helper threads against the judge that reads line by line: the
// same verdict, the same problems in the same order and the same failure, for odd menu files,
// pieces down to a byte, every width of line marks and a read that fails.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/tidy_check.hpp"
#include "dos/failure.hpp"
#include "files/line_marks.hpp"
#include "files/text_reader.hpp"
#include "files/text_writer.hpp"
#include "files/unique_fd.hpp"
#include "rewrite/menu_passes.hpp"
#include "rewrite/pieces/piece_plan.hpp"
#include "support/generated_menu.hpp"
#include "support/marked_with.hpp"
#include "support/processor_affinity.hpp"
#include "support/temp_dir.hpp"
#include "support/text_that_fails_to_read.hpp"

namespace zormel::cli {
namespace {

using files::UniqueFd;
using rewrite::pieces::PiecePlan;
using testing::GeneratedMenu;

struct Outcome {
  bool tidy = false;
  std::vector<std::string> problems;  // "LINE: words"
  std::optional<dos::ErrorNumber> failure;
  // The errno behind the failure, which the check's message shows.
  std::optional<int> refusal;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << (outcome.tidy ? "tidy" : "not tidy") << ", " << outcome.problems.size() << " problems";
  for (const std::string& problem : outcome.problems) out << "\n  " << problem;
  if (outcome.failure) {
    out << "\n  failure " << static_cast<int>(*outcome.failure) << ", errno "
        << outcome.refusal.value_or(0);
  }
  return out;
}

Outcome Judge(int fd, off_t start, const PiecePlan& plan) {
  Outcome outcome;
  try {
    outcome.tidy = IsTidy(fd, start, plan, [&](const Problem& problem) {
      outcome.problems.push_back(std::to_string(problem.line) + ": " + problem.words);
    });
  } catch (const dos::Failure& failure) {
    outcome.failure = failure.error_number();
    if (failure.refusal()) outcome.refusal = failure.refusal()->error;
  }
  return outcome;
}

std::vector<PiecePlan> Plans(std::initializer_list<std::size_t> piece_sizes) {
  std::vector<PiecePlan> plans;
  for (const std::size_t piece_size : piece_sizes) {
    for (const std::size_t threads : {1, 3}) plans.push_back({threads, piece_size});
  }
  return plans;
}

// Line by line with the portable marks, against line by line and in pieces by every plan with
// every width this processor runs; the outcome line by line.
Outcome ExpectSameOutcomes(int fd, off_t start, const std::vector<PiecePlan>& plans,
                           const std::string& what) {
  std::optional<testing::MarkedWith> portably(std::in_place, files::MarkWidth::kPortable);
  Outcome line_by_line = Judge(fd, start, PiecePlan{.threads = 0});
  portably.reset();
  for (const files::MarkWidth width : files::MarkWidthsOfThisProcessor()) {
    const testing::MarkedWith marked(width);
    const std::string with = what + ", width " + std::to_string(static_cast<int>(width));
    EXPECT_EQ(Judge(fd, start, PiecePlan{.threads = 0}), line_by_line) << with;
    for (const PiecePlan& plan : plans) {
      EXPECT_EQ(Judge(fd, start, plan), line_by_line)
          << with << ", pieces of " << plan.piece_size << ", " << plan.threads << " threads";
    }
  }
  return line_by_line;
}

Outcome ExpectSameOutcomes(const std::string& text, const std::vector<PiecePlan>& plans,
                           const std::string& what) {
  const testing::TempDir dir;
  dir.Write("MENU", text);
  const UniqueFd fd(::open("MENU", O_RDONLY | O_CLOEXEC));
  return ExpectSameOutcomes(fd.get(), 0, plans, what);
}

// What the rewrite's passes make of `text`: a tidy file.
std::string Rewritten(const std::string& text) {
  const testing::TempDir dir;
  dir.Write("MENU", text);
  const auto menu_file = [] { return files::TextReader(UniqueFd(::open("MENU", O_RDONLY))); };
  rewrite::MenuTable menus;
  files::TextReader measured = menu_file();
  rewrite::MeasureLineByLine(menus, measured);
  files::TextReader read_again = menu_file();
  files::TextWriter work_file(UniqueFd(::open("WORK", O_WRONLY | O_CREAT | O_EXCL, 0600)));
  rewrite::WriteLineByLine(read_again, work_file, menus,
                           [](const rewrite::FormatCall&, auto&& format) { format(); });
  work_file.Close();
  return dir.Read("WORK");
}

// `text` with `line` and a CR LF put in at the line start nearest behind `at`.
std::string WithLineAt(std::string text, std::size_t at, const std::string& line) {
  return text.insert(text.find('\n', at) + 1, line + "\r\n");
}

struct Case {
  const char* what;
  std::string text;
  bool tidy;
  // The problems expected, at least.
  std::size_t problems = 0;
};

// Tidy text and odd text from a small and a large menu, each changed where the pieces lie.
std::vector<Case> CasesFrom(const std::string& menu, const std::string& odd) {
  const std::string tidy = Rewritten(menu);
  const std::size_t late = tidy.size() * 3 / 4;
  const std::size_t measure_end = tidy.find("\r\n#") + 2;
  const std::string overlong(40000, 'L');
  const std::string longer_than_a_piece(100000, 'M');
  const std::string title_too_long = "%" + std::string(75, 'T');
  std::string copied_lines;
  while (copied_lines.size() < 20000) copied_lines += "CD \\MENUS\r\n";
  // Both selections too long for a block as wide as the wider, with pieces between them; behind
  // the "#" line only the longer, as each block is as wide as its own text.
  const std::string overfull = "%T\r\n*" + std::string(17000, 's') + "\r\n" + copied_lines + "*" +
                               std::string(16000, 'u') + "\r\n";
  return {
      {"a rewrite, its \"#\" line in its last quarter", tidy, true},
      {"a rewrite without a \"#\" line", tidy.substr(0, measure_end), true},
      {"a rewrite behind a \"#\" line of its first piece", Rewritten("#\r\n" + menu), true},
      {"a ragged selection late",
       WithLineAt(tidy, tidy.rfind("\r\n*", late) + 2, "* ragged, a blank too many  "), false},
      {"an LF alone late", WithLineAt(tidy, late, "plain\n"), false},
      {"a CR alone late", WithLineAt(tidy, late, "plain\r"), false},
      {"a NUL late", WithLineAt(tidy, late, std::string("pl\0ain", 6)), false},
      {"a Ctrl-Z at the end", tidy + "\x1A", false},
      {"text behind a Ctrl-Z in the middle", WithLineAt(tidy, tidy.size() / 2, "\x1A"), false},
      {"a last line without its end", tidy + "last", false},
      {"NULs, tabs, lone CRs and LFs, a Ctrl-Z", title_too_long + "\r\n" + odd, false, 1},
      {"problems in several pieces",
       WithLineAt(
           WithLineAt(WithLineAt(odd, odd.size() / 3, overlong), odd.size() / 2, title_too_long),
           odd.size() / 5, title_too_long),
       false, 3},
      {"a line too long, longer than a piece, problems behind it",
       WithLineAt(WithLineAt(tidy, late, title_too_long), tidy.size() / 4, longer_than_a_piece),
       false, 2},
      {"NULs carried across pieces, then a line too long the pieces end in",
       tidy.substr(0, late) + "*" + std::string(70000, '\0') + "a\r\n" + longer_than_a_piece +
           "\r\n" + title_too_long + "\r\n" + tidy.substr(late),
       false, 2},
      {"a Ctrl-Z in a line too long", WithLineAt(tidy, late, overlong + "\x1A" + title_too_long),
       false, 1},
      {"a line too long at the end, without its end", tidy + longer_than_a_piece, false, 1},
      {"overfull menus across pieces, before and behind the \"#\" line", overfull + tidy + overfull,
       false, 3},
  };
}

TEST(TidyInPieces, OddMenusComeOutAsLineByLine) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    const auto small = [&](bool odd) { return GeneratedMenu(seed, 300, odd); };
    const auto large = [&](bool odd) { return GeneratedMenu(seed, 30000, odd); };
    for (const auto& [menus, plans] :
         {std::pair{CasesFrom(small(false), small(true)), Plans({2, 7, 64, 1000})},
          std::pair{CasesFrom(large(false), large(true)), Plans({4096, 65536})}}) {
      for (const Case& c : menus) {
        const std::string what = std::string(c.what) + ", " + std::to_string(c.text.size()) +
                                 " bytes, seed " + std::to_string(seed);
        const Outcome outcome = ExpectSameOutcomes(c.text, plans, what);
        EXPECT_EQ(outcome.tidy, c.tidy) << what;
        EXPECT_GE(outcome.problems.size(), c.problems) << what;
        EXPECT_EQ(outcome.problems.empty(), c.problems == 0) << what << ": " << outcome;
      }
    }
  }
}

// The read fails at the first byte of a piece or inside one, inside a line too long or behind
// problems: the judge in pieces tells the same problems before the same failure.
TEST(TidyInPieces, AFailedReadFailsAfterTheSameProblemsAsLineByLine) {
  const std::string tidy = Rewritten(GeneratedMenu(5, 6000, false));
  const std::string odd = GeneratedMenu(6, 6000, true);
  constexpr std::size_t kWholePieces = 16 * std::size_t{4096};
  const Case cases[] = {
      {"at a piece's start", tidy.substr(0, kWholePieces), false},
      {"inside a piece", tidy.substr(0, kWholePieces + 1000), false},
      {"between a CR and its LF", tidy.substr(0, tidy.find('\r', 50000) + 1), false},
      {"inside a line too long", tidy.substr(0, 40000) + "\r\n*" + std::string(40000, 'x'), false},
      {"behind problems", "%" + std::string(75, 'T') + "\r\n" + odd.substr(0, odd.find('\x1A')),
       false, 1},
  };
  for (const Case& c : cases) {
    const testing::TextThatFailsToRead file(c.text);
    const UniqueFd memory = file.Open();
    for (const std::size_t processors : testing::ProcessorsForEveryReadAhead()) {
      const testing::ProcessorAffinity affinity(processors);
      const std::string what = std::string(c.what) + " on " + std::to_string(processors);
      const Outcome outcome =
          ExpectSameOutcomes(memory.get(), file.start(), Plans({1000, 4096, 65536}), what);
      EXPECT_EQ(outcome.failure, dos::ErrorNumber::kDeviceIoError) << what;
      EXPECT_GE(outcome.problems.size(), c.problems) << what;
    }
  }
}

}  // namespace
}  // namespace zormel::cli
