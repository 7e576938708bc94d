/*
 * Tests IsTidy against two yardsticks: the rewrite's own passes, and fixed texts whose verdicts
 * are written out. Each text goes into a file of a temporary directory, is judged through an open
 * descriptor, and comes back as a verdict with the reported lines as strings. The first test feeds
 * every text to the real passes and judges their output again, so checker and rewriter must agree
 * on generated menus too. The other two pin single rules: what makes a file untidy, and which
 * lines are reported, in which order and words.
 */
#include "cli/tidy_check.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/channels.hpp"
#include "files/unique_fd.hpp"
#include "rewrite/lock_patience.hpp"
#include "rewrite/menu_passes.hpp"
#include "support/blanks.hpp"
#include "support/temp_dir.hpp"

namespace zormel::cli {
namespace {

using files::UniqueFd;

using testing::Blanks;

struct Judgement {
  bool tidy = false;
  std::vector<std::string> problems;  // "LINE: words"
};

// The verdict and the problem list come from one IsTidy call on exactly these bytes. The file is
// opened by its bare name, which relies on TempDir having made its directory the current one.
Judgement Judge(const std::string& bytes) {
  const testing::TempDir dir;
  dir.Write("JUDGED", bytes);
  const UniqueFd fd(::open("JUDGED", O_RDONLY | O_CLOEXEC));
  Judgement judgement;
  judgement.tidy = IsTidy(fd.get(), [&](const Problem& problem) {
    judgement.problems.push_back(std::to_string(problem.line) + ": " + problem.words);
  });
  return judgement;
}

// The text the rewrite's own passes make of `menu`.
std::string Rewritten(const std::string& menu) {
  const testing::TempDir dir;
  dir.Write("MENU.MDF", menu);
  files::DirectoryCalls directory_calls;
  files::Channels channels(directory_calls, rewrite::kLockPatience);
  // One table serves opening, measuring and writing, in that order: the writing pass needs the
  // widths that the measuring pass found.
  rewrite::MenuTable menus;
  rewrite::OpenMenuFile("MENU.MDF", menus, channels);
  rewrite::MeasureMenus(menus, channels);
  rewrite::WriteWorkFile("MENU.MDF", "MENU.WRK", menus, channels,
                         [](const rewrite::FormatCall&, auto&& format) { format(); });
  // Closed before the work file is read back, so that the text returned is complete.
  rewrite::CloseMenuFiles(channels);
  return dir.Read("MENU.WRK");
}

// Splits at CR LF only; a CR or LF alone stays inside its line. "a\r\n\r\n" gives "a" and "", with
// no further empty line after the last CR LF, and an empty text gives no lines. A last line
// without its end is kept, as substr cuts the count at the end of the text.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// Menu files of every kind of line, with the widths near the outer blanks' limit most often, all
// three line ends, blanks around the texts, "#" lines, and now and then a NUL or a Ctrl-Z.
std::string GeneratedMenu(std::mt19937& random) {
  const auto pick = [&](int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(random);
  };
  // The first character is never a blank, but later ones are, one time in six, so a text may also
  // end in a blank. Length 0 gives an empty text.
  const auto text = [&](int length) {
    std::string t;
    for (int i = 0; i < length; ++i) t += i > 0 && pick(0, 5) == 0 ? ' ' : char('a' + pick(0, 25));
    return t;
  };
  const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::string menu;
  const int lines = pick(0, 30);
  for (int i = 0; i < lines; ++i) {
    std::string line;
    // Six of the ten values fall to the selections. The lengths stay within 70 for titles and 50
    // for explanations, outer blanks not counted, so no generated line is one that stops a
    // rewrite; the first test relies on that, as it rewrites every input.
    switch (pick(0, 9)) {
      case 0:
        line = "%" + Blanks(pick(0, 2)) + text(pick(0, 70));
        break;
      case 1:
        line = "?" + Blanks(pick(0, 2)) + text(pick(0, 50)) + Blanks(pick(0, 2));
        break;
      case 2:
        line = "#" + text(pick(0, 10));
        break;
      case 3:
        line = text(pick(0, 20));
        break;
      default:
        line = "*" + Blanks(pick(0, 3)) + text(pick(0, 3) == 0 ? pick(0, 60) : pick(44, 52)) +
               Blanks(pick(0, 2));
    }
    // One line in 41 gets a NUL in its middle; in an empty line it is the only character.
    if (pick(0, 40) == 0) line.insert(line.size() / 2, 1, '\0');
    menu += line + ends[pick(0, 4)];
  }
  // The literal is in two pieces because a hex escape takes every hex digit that follows: in one
  // piece, the "a" and "f" of "after" would become part of it.
  if (pick(0, 10) == 0)
    menu +=
        "\x1A"
        "after the end\r\n";
  return menu;
}

std::string Sample() {
  std::ifstream file(std::filesystem::path(ZORMEL_EXAMPLES) / "OFFICE.MDF", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A check that passes what a rewrite has just written, and only what a rewrite would give back
// apart from the widths of the blocks.
TEST(TidyCheck, EveryRewriteIsTidyAndATidyFileKeepsAllButItsBlockWidths) {
  // The fixed seed repeats the same menus from run to run of one build. Another standard library
  // or compiler may make others, since neither the distribution's algorithm nor the order of the
  // pick calls within one expression is fixed.
  std::mt19937 random(1426);
  std::vector<std::string> inputs = {Sample(), ""};
  for (int i = 0; i < 200; ++i) inputs.push_back(GeneratedMenu(random));
  // The empty input is tidy and already counts for one, so the check at the end asks for at least
  // one more.
  int tidy_inputs = 0;
  for (const std::string& input : inputs) {
    // The input, then three rewrites one after another: the measure widens a block by one blank
    // and the 48-character menu goes back and forth; each rewrite is tidy.
    std::string text = input;
    for (int round = 0; round <= 3; ++round) {
      const Judgement judgement = Judge(text);
      const std::string rewritten = Rewritten(text);
      // Round 0 judges the input as it came, where either verdict is right; from round 1 on the
      // text is a rewrite's output and must be tidy.
      if (round > 0) {
        EXPECT_TRUE(judgement.tidy)
            << "round " << round << " of " << ::testing::PrintToString(input) << "\nis "
            << ::testing::PrintToString(text);
        EXPECT_EQ(judgement.problems, std::vector<std::string>{});
      } else if (judgement.tidy) {
        ++tidy_inputs;
      }
      if (judgement.tidy) {
        const std::vector<std::string> before = CrLfLines(text);
        const std::vector<std::string> after = CrLfLines(rewritten);
        // Fatal on a mismatch, because the loop below indexes both lists by the length of the
        // first.
        ASSERT_EQ(before.size(), after.size()) << ::testing::PrintToString(text);
        for (std::size_t i = 0; i < before.size(); ++i) {
          // Selections are left out, as the measure may change their block's width even in a tidy
          // file.
          if (!before[i].starts_with("*")) {
            EXPECT_EQ(before[i], after[i]);
          }
        }
      }
      text = rewritten;
    }
  }
  // Some generated files are tidy as they stand.
  EXPECT_GT(tidy_inputs, 1);
}

TEST(TidyCheck, WhatIsTidyAndWhatIsNot) {
  // An odd blank goes to the left here, as the formatter rounds the half to the even number.
  const std::string title = "%" + Blanks(34) + "Mai" + Blanks(33) + "\r\n";
  // 48 is the widest block that has outer blanks; from 49 on there are none. So this text is tidy
  // both as a 48 block between blanks and, with one blank behind it, as a 49 block without them.
  const std::string x48(48, 'x');
  struct Case {
    const char* what;
    // A std::string, so that it can hold a NUL; that case passes its length, 8, since a plain
    // literal would end at the NUL.
    std::string text;
    bool tidy;
  };
  // Widths are counted between the outer blanks: "* One   " is "One" filled out to 5, the length
  // of "Three". After a "#" line nothing is measured any more, also in later menus: there "* x "
  // and "* yyy " are tidy side by side, while "* a  " is not.
  const Case cases[] = {
      {"an empty file", "", true},
      {"lines that are copied", "plain\r\n\r\n:WP\r\n", true},
      {"a centred title", title, true},
      {"a centred explanation", "?" + Blanks(24) + "Why" + Blanks(23) + "\r\n", true},
      {"a block of width 5", "* One   \r\n* Three \r\n", true},
      {"a block wider than its texts", "* One      \r\n* Three    \r\n", true},
      {"the 48-character menu with outer blanks", "* " + x48 + " \r\n* a" + Blanks(48) + "\r\n",
       true},
      {"the 48-character menu without", "*" + x48 + " \r\n*a" + Blanks(48) + "\r\n", true},
      {"a block of 60 without outer blanks",
       "*" + std::string(60, 'y') + "\r\n*b" + Blanks(59) + "\r\n", true},
      {"a selection of nothing", "*  \r\n", true},
      {"each menu a width of its own", title + "* a \r\n" + title + "* bb \r\n", true},
      {"after \"#\", each selection at least its own width",
       "* a   \r\n#\r\n* abcd \r\n* a   \r\n%" + Blanks(70) + "\r\n* x \r\n* yyy \r\n", true},

      {"a title off centre", "%" + Blanks(33) + "Mai" + Blanks(34) + "\r\n", false},
      {"a title too short", "%Main\r\n", false},
      {"an explanation off centre", "?Why\r\n", false},
      {"a ragged block", "* One \r\n* Three \r\n", false},
      {"a selection with blanks inside its outer ones", "*  One \r\n", false},
      {"outer blanks on a block of 49", "* " + x48 + "y \r\n", false},
      {"no outer blanks on a block of 48", "*" + x48 + "\r\n", false},
      {"one menu in two widths", "* a \r\n* a  \r\n", false},
      {"the two forms of the 48-character menu mixed", "* " + x48 + " \r\n*a" + Blanks(48) + "\r\n",
       false},
      {"a menu after \"#\" filled out", "#\r\n%" + Blanks(70) + "\r\n* a  \r\n* abc \r\n", false},
      {"an LF alone", "plain\n", false},
      {"a CR alone", "plain\r", false},
      {"a CR before the CR LF", "plain\r\r\n", false},
      {"a last line without its end", "plain\r\nlast", false},
      {"a NUL", std::string("pl\0ain\r\n", 8), false},
      {"a Ctrl-Z at the end", "plain\r\n\x1A", false},
      {"text after a Ctrl-Z",
       "plain\r\n\x1A"
       "after\r\n",
       false},
  };
  for (const Case& c : cases) {
    const Judgement judgement = Judge(c.text);
    EXPECT_EQ(judgement.tidy, c.tidy) << c.what;
    // Untidy is not the same as unwritable: a rewrite gets through all these texts, so even the
    // untidy ones report nothing.
    EXPECT_EQ(judgement.problems, std::vector<std::string>{}) << c.what;
  }
}

TEST(TidyCheck, ListsEveryLineThatWouldStopARewrite) {
  // One character more than the longest line that can be read.
  const std::string overlong(32768, 'L');
  // Short enough to be read as a line; only filling it out to its block makes it too long.
  const std::string selection(17000, 's');
  const std::string text = "%" + std::string(74, 'T') + "\r\n" +             // 1
                           "plain\n" +                                       // 2
                           "?" + std::string(51, 'e') + "\r\n" +             // 3
                           "% " + std::string(71, 't') + " \r\n" +           // 4
                           overlong + "\r\n" +                               // 5
                           "%" + Blanks(70) + "\r\n" +                       // 6
                           "*" + selection + "\r\n" +                        // 7
                           "*" + std::string(16000, 'u') + "\r\n" +          // 8
                           "*short\r\n" +                                    // 9
                           "% ok\r\n" + overlong + std::string(1, '\0') +    // 10, 11
                           "\r\n? fine\r\n%" + std::string(75, 'T') + "\n";  // 12, 13
  const Judgement judgement = Judge(text);
  EXPECT_FALSE(judgement.tidy);
  // The order counts: 7 and 8 come after 13 because selections are reported in a second reading,
  // once the whole file is judged.
  EXPECT_EQ(judgement.problems,
            (std::vector<std::string>{
                "1: a title longer than 70 characters (74)",
                "3: an explanation longer than 50 characters (51)",
                "4: a title longer than 70 characters (71)",
                "5: a line longer than 32,767 characters",
                "11: a line longer than 32,767 characters",
                "13: a title longer than 70 characters (75)",
                // The block is as wide as the widest selection; the short one fits.
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message in two pieces
                "7: a selection of 17000 characters filled out to 17000 is longer than 32,767 "
                "characters",
                // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message in two pieces
                "8: a selection of 16000 characters filled out to 17000 is longer than 32,767 "
                "characters",
            }));
}

}  // namespace
}  // namespace zormel::cli
