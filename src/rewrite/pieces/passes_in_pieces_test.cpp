// Both passes line by line and in pieces against passes that read one line at a time: the same
// outcome to the byte, for corpora of odd menu files, generated ones, pieces down to a byte,
// every width of line marks, a disk that fills up and a read that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "dos/failure.hpp"
#include "files/line_marks.hpp"
#include "rewrite/menu_passes.hpp"
#include "rewrite/pieces/measure_in_pieces.hpp"
#include "rewrite/pieces/write_in_pieces.hpp"
#include "support/file_size_limit.hpp"
#include "support/generated_menu.hpp"
#include "support/marked_with.hpp"
#include "support/processor_affinity.hpp"
#include "support/temp_dir.hpp"
#include "support/text_that_fails_to_read.hpp"

namespace zormel::rewrite::pieces {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using files::TextReader;
using files::TextWriter;
using files::UniqueFd;
using testing::GeneratedMenu;
using testing::MarkedWith;

// Everything a pass leaves that the rest of the program can see.
struct Outcome {
  std::vector<std::int16_t> widths;
  int menu_index = 0;
  int lines_read = 0;
  std::optional<ErrorNumber> failure;
  // The arguments of the routine call the failure came out of.
  std::optional<std::string> failed_call;
  std::string work_file;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << "{" << outcome.widths.size() << " menus, index " << outcome.menu_index << ", "
      << outcome.lines_read << " lines, failure "
      << (outcome.failure ? static_cast<int>(*outcome.failure) : 0) << " in "
      << outcome.failed_call.value_or("no routine") << ", work file of " << outcome.work_file.size()
      << " bytes}";
  return out;
}

// Opens the menu file anew for each pass.
using MenuOpener = std::function<TextReader()>;

MenuOpener OpenerOf(const std::string& name) {
  return [name] { return TextReader(UniqueFd(::open(name.c_str(), O_RDONLY | O_CLOEXEC))); };
}

// How a pass goes: every line read (and written) one at a time, the plain way the passes are
// held against; line by line as the program goes, passing over plain lines at once; or in pieces.
struct OneLineAtATime {};
struct LineByLine {};
using Way = std::variant<OneLineAtATime, LineByLine, PiecePlan>;

Outcome Measure(const MenuOpener& open, const Way& way, MenuTable& menus) {
  TextReader reader = open();
  menus.Clear();
  Outcome outcome;
  try {
    if (std::holds_alternative<OneLineAtATime>(way)) {
      while (!reader.AtEndOfFile() && MeasureLine(reader.ReadTextLine(), menus)) {
      }
    } else if (std::holds_alternative<LineByLine>(way)) {
      MeasureLineByLine(menus, reader);
    } else {
      EXPECT_TRUE(MeasureMenusInPieces(menus, reader, std::get<PiecePlan>(way)));
    }
  } catch (const Failure& failure) {
    outcome.failure = failure.error_number();
  }
  outcome.widths = menus.MenuWidth;
  outcome.menu_index = menus.pass1_MenuIndex;
  outcome.lines_read = reader.lines_read();
  return outcome;
}

// Pass 2 with the widths of `measured`. The work file is closed afterwards as the program
// closes every file at its end.
Outcome Write(const MenuOpener& open, const Way& way, const MenuTable& measured) {
  MenuTable menus = measured;
  TextReader reader = open();
  std::optional<TextWriter> writer(
      std::in_place, UniqueFd(::open("WORK", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)));
  Outcome outcome;
  const RoutineCaller call_routine = [&](const FormatCall& call,
                                         const std::function<void()>& make) {
    try {
      make();
    } catch (...) {
      std::ostringstream words;
      words << call.kind << " '" << call.text << "' " << call.width << " "
            << static_cast<int>(call.mode);
      outcome.failed_call = words.str();
      throw;
    }
  };
  try {
    if (std::holds_alternative<OneLineAtATime>(way)) {
      while (!reader.AtEndOfFile()) {
        WriteMenuLine(reader.ReadTextLine(), menus, *writer, call_routine);
      }
    } else if (std::holds_alternative<LineByLine>(way)) {
      WriteLineByLine(reader, *writer, menus, call_routine);
    } else {
      EXPECT_TRUE(
          WriteWorkFileInPieces(reader, *writer, menus, call_routine, std::get<PiecePlan>(way)));
    }
  } catch (const Failure& failure) {
    outcome.failure = failure.error_number();
  }
  try {
    if (writer->is_open()) writer->Close();
  } catch (const Failure&) {
    // As at the program's end: the bytes that reached the file are what counts.
  }
  writer.reset();
  outcome.menu_index = menus.pass2_MenuIndex;
  outcome.lines_read = reader.lines_read();
  std::ifstream work("WORK", std::ios::binary);
  outcome.work_file.assign(std::istreambuf_iterator<char>(work), {});
  return outcome;
}

// One line at a time with the portable marks, against line by line and in pieces with every
// plan, with every width this processor runs. The passes one line at a time, for a caller's
// checks of them.
std::pair<Outcome, Outcome> ExpectSameOutcomes(const MenuOpener& open,
                                               const std::vector<PiecePlan>& plans,
                                               const std::string& what) {
  MenuTable measured;
  std::optional<MarkedWith> portably(std::in_place, files::MarkWidth::kPortable);
  const Outcome pass1 = Measure(open, OneLineAtATime{}, measured);
  const Outcome pass2 = Write(open, OneLineAtATime{}, measured);
  portably.reset();
  for (const files::MarkWidth width : files::MarkWidthsOfThisProcessor()) {
    const MarkedWith marked(width);
    const std::string with = what + ", width " + std::to_string(static_cast<int>(width));
    MenuTable line_by_line;
    EXPECT_EQ(Measure(open, LineByLine{}, line_by_line), pass1) << with;
    EXPECT_EQ(Write(open, LineByLine{}, measured), pass2) << with;
    for (const PiecePlan& plan : plans) {
      MenuTable in_pieces;
      const std::string where = with + ", pieces of " + std::to_string(plan.piece_size) + ", " +
                                std::to_string(plan.threads) + " threads";
      EXPECT_EQ(Measure(open, plan, in_pieces), pass1) << where;
      EXPECT_EQ(Write(open, plan, measured), pass2) << where;
    }
  }
  return {pass1, pass2};
}

void ExpectSameOutcomes(const std::string& text, const std::vector<PiecePlan>& plans,
                        const std::string& what) {
  const testing::TempDir dir;
  dir.Write("MENU", text);
  ExpectSameOutcomes(OpenerOf("MENU"), plans, what);
}

std::vector<PiecePlan> Plans(std::initializer_list<std::size_t> piece_sizes) {
  std::vector<PiecePlan> plans;
  for (const std::size_t piece_size : piece_sizes) {
    for (const std::size_t threads : {1, 3}) plans.push_back({threads, piece_size});
  }
  return plans;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PassesInPieces, TheFuzzCorporaComeOutAsLineByLine) {
  const std::filesystem::path fuzz = std::filesystem::path(ZORMEL_SOURCE_DIR) / "fuzz";
  int files = 0;
  for (const char* corpus : {"corpus/rewrite", "corpus/text_reader", "corpus/format_line"}) {
    for (const auto& entry : std::filesystem::directory_iterator(fuzz / corpus)) {
      ExpectSameOutcomes(FileText(entry.path()), Plans({1, 2, 3, 7, 64, 4096}),
                         entry.path().filename().string());
      ++files;
    }
  }
  EXPECT_GT(files, 10);
}

TEST(PassesInPieces, GeneratedMenusComeOutAsLineByLine) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const bool odd = seed % 2 == 0;
    ExpectSameOutcomes(GeneratedMenu(seed, 300, odd), Plans({1, 5, 64, 1000}),
                       "small menu " + std::to_string(seed));
    ExpectSameOutcomes(GeneratedMenu(seed, 40000, odd), Plans({4096, 65536}),
                       "large menu " + std::to_string(seed));
  }
}

TEST(PassesInPieces, OverlongAndOddLinesAcrossPiecesComeOutAsLineByLine) {
  const std::string longest(dos::kMaxTextLength, 'l');
  const std::string menu = GeneratedMenu(99, 2000, false);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a line too long in pass 1", menu + "*" + longest + "\r\n" + menu},
      {"a line too long behind the # line", menu + "#\r\n" + menu + longest + "x\r\n" + menu},
      {"the longest selection", "%T\r\n*" + longest.substr(1) + "\r\n" + menu},
      {"a block too long", "%T\r\n*" + longest.substr(2) + "\r\n* a\r\n"},
      {"NULs all through a line", "*" + std::string(100000, '\0') + "a\r\n" + menu},
      {"a Ctrl-Z in the middle", menu + "\x1A" + menu},
      {"a title too long", menu + "%" + std::string(71, 't') + "\r\n" + menu},
      {"lines that grow", "%T\r\n*" + longest.substr(3) + "\r\n" + std::string(20000, '*')},
  };
  for (const auto& [what, text] : cases) {
    ExpectSameOutcomes(text, Plans({7, 4096, 65536}), what);
  }
}

// The disk fills up at and around every buffer the work file is written in, in copied and in
// formatted lines, with pieces of the reader's size and smaller.
TEST(PassesInPieces, AFullDiskFailsInTheSameLineAsLineByLine) {
  const testing::TempDir dir;
  std::set<std::string> failures_seen;
  // Short copied lines, so that most buffers end in a formatted one, and long ones.
  for (const auto& [lines, longest_copied] : {std::pair{40000, 20}, std::pair{14000, 400}}) {
    dir.Write("MENU", GeneratedMenu(7, lines, false, longest_copied));
    MenuTable measured;
    Measure(OpenerOf("MENU"), OneLineAtATime{}, measured);
    const std::size_t size = Write(OpenerOf("MENU"), OneLineAtATime{}, measured).work_file.size();
    ASSERT_GT(size, 3 * files::kWriteBufferSize) << "copied lines of " << longest_copied;
    for (std::size_t buffer = 1; buffer * files::kWriteBufferSize < size; ++buffer) {
      for (const std::size_t at : {std::size_t{0}, std::size_t{4097}}) {
        const std::size_t limit = (buffer - 1) * files::kWriteBufferSize + at;
        const testing::FileSizeLimit full(limit);
        const Outcome one_by_one = Write(OpenerOf("MENU"), OneLineAtATime{}, measured);
        ASSERT_EQ(one_by_one.failure, ErrorNumber::kDiskFull);
        failures_seen.insert(one_by_one.failed_call ? "routine" : "copied line");
        EXPECT_EQ(Write(OpenerOf("MENU"), LineByLine{}, measured), one_by_one) << "limit " << limit;
        for (const PiecePlan& plan : Plans({4096, files::kReadBufferSize})) {
          EXPECT_EQ(Write(OpenerOf("MENU"), plan, measured), one_by_one)
              << "limit " << limit << ", pieces of " << plan.piece_size;
        }
      }
    }
  }
  // The limits fell in both kinds of line.
  EXPECT_EQ(failures_seen.size(), 2U);
}

MenuOpener OpenerOf(const testing::TextThatFailsToRead& file) {
  return [&file] { return TextReader(file.Open()); };
}

// The read fails at the first byte of a piece or inside one, behind a short read: the piece
// read ahead that holds it fails in its line, as the reader fails line by line.
TEST(PassesInPieces, AFailedReadFailsInTheSameLineAsLineByLine) {
  const std::string menu = GeneratedMenu(5, 6000, false);
  constexpr std::size_t kWholePieces = 16 * std::size_t{4096};
  const std::size_t behind_carriage_return = menu.find('\r', 50000) + 1;
  struct Case {
    const char* what;
    std::string text;
    // Pass 1 ends at a "#" line before the failure.
    bool pass1_fails;
  };
  const Case cases[] = {
      {"at a piece's start", menu.substr(0, kWholePieces), true},
      {"inside a piece", menu.substr(0, kWholePieces + 1000), true},
      {"between a CR and its LF", menu.substr(0, behind_carriage_return), true},
      {"inside a line across pieces", menu.substr(0, 40000) + "\r\n*" + std::string(20000, 'x'),
       true},
      {"behind the # line", menu.substr(0, 30000) + "\r\n#\r\n" + menu.substr(0, 40000), false},
  };
  for (const std::size_t processors : testing::ProcessorsForEveryReadAhead()) {
    const testing::ProcessorAffinity affinity(processors);
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + " on " + std::to_string(processors);
      const testing::TextThatFailsToRead file(c.text);
      const auto [pass1, pass2] =
          ExpectSameOutcomes(OpenerOf(file), Plans({1000, 4096, 65536}), what);
      EXPECT_EQ(pass1.failure == ErrorNumber::kDeviceIoError, c.pass1_fails) << what;
      EXPECT_EQ(pass2.failure, ErrorNumber::kDeviceIoError) << what;
    }
  }
}

}  // namespace
}  // namespace zormel::rewrite::pieces
