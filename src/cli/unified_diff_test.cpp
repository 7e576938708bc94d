// The diff in pieces on helper threads against the one walk over both files: the same bytes for
// odd menu files and their rewrites, rewrites that do not match, pieces down to a byte and with
// and without colours; and a failed read fails the same.
#include "cli/unified_diff.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/hunk_spool.hpp"
#include "files/text_reader.hpp"
#include "files/text_writer.hpp"
#include "files/unique_fd.hpp"
#include "rewrite/menu_passes.hpp"
#include "rewrite/pieces/piece_plan.hpp"
#include "support/generated_menu.hpp"
#include "support/temp_dir.hpp"

namespace zormel::cli {
namespace {

using files::UniqueFd;
using rewrite::pieces::PiecePlan;
using testing::GeneratedMenu;

// The names are relative to the working directory, so each caller sets up its TempDir first. The
// mode matters when `flags` has O_CREAT and is ignored for a plain open.
UniqueFd Open(const char* name, int flags) {
  return UniqueFd(::open(name, flags | O_CLOEXEC, 0600));
}

// What the rewrite's passes make of `text`.
std::string Rewritten(const std::string& text) {
  // Two passes over the same text: the first fills `menus`, the second writes with what the first
  // measured. The menu file is opened anew for the second because the first reader has already
  // read it through.
  const testing::TempDir dir;
  dir.Write("MENU", text);
  const auto menu_file = [] { return files::TextReader(Open("MENU", O_RDONLY)); };
  rewrite::MenuTable menus;
  files::TextReader measured = menu_file();
  rewrite::MeasureLineByLine(menus, measured);
  files::TextReader read_again = menu_file();
  files::TextWriter work_file(Open("WORK", O_WRONLY | O_CREAT | O_EXCL));
  // The hook runs the formatting at once and adds nothing around it, so the result is the passes'
  // own.
  rewrite::WriteLineByLine(read_again, work_file, menus,
                           [](const rewrite::FormatCall&, auto&& format) { format(); });
  // Closed before it is read back, so that the whole text is in the file by then.
  work_file.Close();
  return dir.Read("WORK");
}

// The comparison takes in the returned flag as well as the bytes, so a walk that writes the right
// diff but reports the wrong answer fails too.
struct Written {
  bool changed = false;
  std::string diff;
  bool operator==(const Written&) const = default;
};

// Where two diffs part, for a failure's message.
void PrintTo(const Written& written, std::ostream* out) {
  *out << (written.changed ? "changed, " : "unchanged, ") << written.diff.size() << " bytes";
}

// The diff of `before` and `after`, files of a directory of their own.
Written Diff(const std::string& before, const std::string& after, const PiecePlan& plan,
             bool colour) {
  // A new directory for each call lets the O_EXCL opens below succeed and keeps one run's output
  // out of the next.
  const testing::TempDir dir;
  dir.Write("MENU.MDF", before);
  dir.Write("WORK.MDF", after);
  const UniqueFd menu_file = Open("MENU.MDF", O_RDONLY);
  const UniqueFd work_file = Open("WORK.MDF", O_RDONLY);
  // Open for both ways, since a hunk kept in the spool is read back from it.
  const UniqueFd spool_fd = Open("HUNKS", O_RDWR | O_CREAT | O_EXCL);
  const UniqueFd out = Open("OUT", O_WRONLY | O_CREAT | O_EXCL);
  HunkSpool spool(spool_fd.get(), "HUNKS");
  Written written;
  // The labels are the same in every run, so the file headers cannot make two diffs differ.
  written.changed =
      WriteUnifiedDiff({menu_file.get(), "MENU.MDF", "before"},
                       {work_file.get(), "WORK.MDF", "after"}, spool, colour, out.get(), plan);
  // OUT can be read while still open: WriteUnifiedDiff has flushed when it returns true, and
  // leaves the file empty when it returns false.
  written.diff = dir.Read("OUT");
  return written;
}

// The one walk against pieces of every size given, on one helper and on three, with and without
// colours; what the one walk wrote.
Written ExpectSameDiffs(const std::string& before, const std::string& after,
                        const std::vector<std::size_t>& piece_sizes, const std::string& what) {
  // Five piece sizes make 22 diffs: for each of the two colour settings, one walk and five sizes
  // on one helper and on three.
  Written plain;
  for (const bool colour : {false, true}) {
    // No threads means the one walk, made again for each colour setting because colours change the
    // bytes.
    const Written one_walk = Diff(before, after, PiecePlan{.threads = 0}, colour);
    if (!colour) plain = one_walk;
    for (const std::size_t piece_size : piece_sizes) {
      for (const std::size_t threads : {1, 3}) {
        const Written in_pieces = Diff(before, after, {threads, piece_size}, colour);
        // With both ends given, the search stops at the end of the shorter diff, so a diff that is
        // cut short parts where it ends.
        const auto parted = std::mismatch(in_pieces.diff.begin(), in_pieces.diff.end(),
                                          one_walk.diff.begin(), one_walk.diff.end());
        EXPECT_EQ(in_pieces, one_walk)
            << "from byte " << parted.first - in_pieces.diff.begin() << ": "
            << std::string(parted.first, in_pieces.diff.end()).substr(0, 200)
            << "\n---- against: " << std::string(parted.second, one_walk.diff.end()).substr(0, 200)
            << "\n"
            << what << ", pieces of " << piece_size << ", " << threads << " threads"
            << (colour ? ", colours" : "");
      }
    }
  }
  return plain;
}

// `text` with `line` put in at the line start nearest behind `at`.
std::string WithLineAt(std::string text, std::size_t at, const std::string& line) {
  // A line feed at `at` itself counts: in "a\nbc\nd", 1 puts the line before "bc" and 2 puts it
  // before "d". With no line feed from there on, find gives npos, npos + 1 wraps to 0, and the
  // line goes to the very front.
  return text.insert(text.find('\n', at) + 1, line);
}

struct Case {
  const char* what;
  std::string before;
  // Its rewrite when empty.
  std::string after = {};
};

// Texts for one generated menu. A case without `after` gets its rewrite made by the test; the
// others give one that need not match, so that the walks must also agree on unrelated files.
std::vector<Case> CasesFrom(const std::string& menu) {
  const std::size_t late = menu.size() * 3 / 4;
  const std::string tidy = Rewritten(menu);
  std::string odd = menu;
  // The step is worked out again as the text grows, and its + 1 keeps it above zero for a short
  // text. Adding 40 to `at`, not taking it from the size, keeps a short text from wrapping below
  // zero.
  for (std::size_t at = 0; at + 40 < odd.size(); at += odd.size() / 17 + 1) {
    // The length is given because the text holds a NUL: without it the string would end after "NUL
    // " and lose the CRs and LFs behind it.
    odd = WithLineAt(odd, at, std::string("\tNUL \0, lone CR \r, lone LF \n, CR CR LF \r\r\n", 42));
  }
  std::string changes_far_apart;
  // The second line of each pair holds 0 to 8 blanks in turn, so it is quite empty for i = 0, 9,
  // 18, 27 and 36.
  for (int i = 0; i < 40; ++i)
    changes_far_apart += "plain line\r\n" + std::string(i % 9, ' ') + "\r\n";
  return {
      {"an untidy menu", menu},
      {"a menu with NULs, tabs, lone CRs and LFs", odd},
      {"a rewrite, the same", tidy},
      {"a rewrite with a change late", WithLineAt(tidy, tidy.size() * 3 / 4, "*  ragged  \r\n")},
      {"changes far apart and close together", changes_far_apart + menu + changes_far_apart},
      {"lone CRs and LFs late", WithLineAt(menu, late, "a\rb\r\rc\n\n\r\r\n")},
      {"a NUL late", WithLineAt(menu, late, std::string("pl\0ain\r\n", 8))},
      {"a Ctrl-Z in the middle", WithLineAt(menu, menu.size() / 2, "\x1A tail\r\n")},
      {"a Ctrl-Z at the end", menu + "\x1A"},
      {"a last line without its end", menu + "*last  "},
      {"a last line of a lone CR", menu + "last\r"},
      // Longer than a rewrite takes: the rewrite given has it too.
      {"a line longer than the windows", WithLineAt(menu, late, std::string(300000, 'L') + "\n"),
       WithLineAt(tidy, tidy.size() * 3 / 4, std::string(300000, 'L') + "\r\n")},
      {"a long line of lone CRs",
       WithLineAt(menu, menu.size() / 3, std::string(5000, '\r') + "\n")},
      {"empty lines alone", std::string(500, '\n')},
      {"a rewrite with fewer lines", menu, tidy.substr(0, tidy.size() / 2)},
      {"a rewrite with more lines", menu, tidy + tidy},
      {"a rewrite of another menu", menu, Rewritten(GeneratedMenu(2, 300, false))},
      {"an empty rewrite", menu, std::string()},
  };
}

// The tiny pieces go with the smaller menu, since the number of pieces grows as they shrink. The
// larger menu takes pieces of 4096 and 65536 bytes.
TEST(DiffInPieces, WritesWhatOneWalkWrites) {
  for (const auto& [size, piece_sizes] :
       {std::pair{300, std::vector<std::size_t>{1, 2, 7, 64, 1000}},
        std::pair{8000, std::vector<std::size_t>{4096, 65536}}}) {
    const std::string menu = GeneratedMenu(1, size, false);
    for (const Case& c : CasesFrom(menu)) {
      const std::string what =
          std::string(c.what) + ", " + std::to_string(c.before.size()) + " bytes";
      // An empty `after` normally asks for the rewrite to be made. The case that means a truly
      // empty file is told apart by its name, so that text must stay the same here and in
      // CasesFrom.
      const std::string after = c.after.empty() && c.what != std::string("an empty rewrite")
                                    ? Rewritten(c.before)
                                    : c.after;
      const Written written = ExpectSameDiffs(c.before, after, piece_sizes, what);
      // Checked against the inputs themselves, so a mistake that both walks share shows as well.
      EXPECT_EQ(written.changed, c.before != after) << what;
      EXPECT_EQ(written.diff.empty(), c.before == after) << what;
    }
  }
}

TEST(DiffInPieces, EmptyFilesHaveNoDiff) {
  // Written{} is unchanged with no bytes, so not even file headers may appear.
  EXPECT_EQ(ExpectSameDiffs("", "", {1}, "both empty"), Written{});
  EXPECT_TRUE(ExpectSameDiffs("\n", "", {1}, "an empty rewrite").changed);
}

// A file that cannot be read: the same failure, from the helpers too.
TEST(DiffInPieces, AFailedReadFailsAsInOneWalk) {
  const testing::TempDir dir;
  const std::string menu = GeneratedMenu(3, 2000, false);
  dir.Write("MENU.MDF", menu);
  dir.Write("WORK.MDF", Rewritten(menu));
  // One side fails at a time, which shows that the message names the right file.
  for (const bool menu_fails : {true, false}) {
    // Open for writing alone: every read of it fails (EBADF).
    const UniqueFd menu_file = Open("MENU.MDF", menu_fails ? O_WRONLY : O_RDONLY);
    const UniqueFd work_file = Open("WORK.MDF", menu_fails ? O_RDONLY : O_WRONLY);
    for (const PiecePlan& plan : {PiecePlan{.threads = 0}, PiecePlan{3, 100}}) {
      // O_TRUNC here, not O_EXCL: the four runs share one directory, and each must start from
      // empty files.
      const UniqueFd spool_fd = Open("HUNKS", O_RDWR | O_CREAT | O_TRUNC);
      HunkSpool spool(spool_fd.get(), "HUNKS");
      const UniqueFd out = Open("OUT", O_WRONLY | O_CREAT | O_TRUNC);
      try {
        // With helpers, a failed read has to reach this thread to be caught here; an exception
        // that left a helper thread would end the program.
        WriteUnifiedDiff({menu_file.get(), "MENU.MDF", "before"},
                         {work_file.get(), "WORK.MDF", "after"}, spool, false, out.get(), plan);
        ADD_FAILURE() << "no failure, " << plan.threads << " threads";
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EBADF);
        // The name before the colon is the side's `what`, not its label.
        EXPECT_STREQ(error.what(), menu_fails ? "MENU.MDF: Bad file descriptor"
                                              : "WORK.MDF: Bad file descriptor");
      }
    }
  }
}

}  // namespace
}  // namespace zormel::cli
