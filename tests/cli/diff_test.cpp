// --diff end to end: the built program on real files, its output applied by the real patch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/process_limits.hpp"
#include "support/pty.hpp"
#include "support/run_binary.hpp"
#include "support/scoped_environment.hpp"
#include "support/started_zormel.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

using std::string_literals::operator""s;

// A line that a rewrite leaves as it is.
const std::string kTidyLine = "plain line\r\n";
const std::string kUntidy = "%Main\n*One\n*Three\n";

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The exit status of a shell command line run in the current directory.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What a rewrite makes of `bytes`: the program run on a copy in a directory of its own.
std::string Rewritten(const TempDir& dir, const std::string& bytes) {
  std::filesystem::create_directory(dir.path() / "expected");
  dir.Write("expected/MENU.MDF", bytes);
  EXPECT_EQ(RunZormel({"expected/menu"}).exit_code, 0);
  std::string rewritten = dir.Read("expected/MENU.MDF");
  std::filesystem::remove_all(dir.path() / "expected");
  return rewritten;
}

// Every file, directory and link under the directory, by its relative name.
std::set<std::filesystem::path> Entries(const TempDir& dir) {
  std::set<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    entries.insert(std::filesystem::relative(entry.path(), dir.path()));
  }
  return entries;
}

struct Applied {
  int status = -1;
  // The copy after patch.
  std::string text;
  // What patch said.
  std::string log;
};

// Applies the patch file `diff` with `patch --binary` to a copy of `original` at `copy` in a
// directory of its own, as a reader of the diff would: by the names in its headers, or, when
// `named_by_headers` is false, to the copy named on patch's command line.
Applied ApplyToCopy(const TempDir& dir, const std::string& diff, const std::string& copy,
                    const std::string& original, bool named_by_headers = true) {
  const std::filesystem::path applied = dir.path() / "applied";
  std::filesystem::remove_all(applied);
  std::filesystem::create_directories((applied / copy).parent_path());
  dir.Write("applied/" + copy, original);
  const std::string input = " -i '" + (dir.path() / diff).string() + "'";
  const std::string target = named_by_headers ? " -p0" : " '" + copy + "'";
  Applied result;
  result.status = Shell(Limited(0, 4 * original.size() + kMiB) + "patch --binary -d '" +
                        applied.string() + "'" + input + target + " > patch.log 2>&1");
  result.text = dir.Read("applied/" + copy);
  result.log = dir.Read("patch.log");
  return result;
}

struct RoundTrip {
  std::string name;
  std::string bytes;
  // Where the menu file lies, the name given to --diff and the name its headers show.
  std::string menu_file = "MENU.MDF";
  std::string argument = "menu";
  std::string shown = "MENU.MDF";
  // A symbolic link that stands for the menu file, where the reader's copy lies too.
  std::string link = {};
};

class DiffRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DiffRoundTrip, PatchTurnsACopyIntoTheRewriteByteForByte) {
  const RoundTrip& c = GetParam();
  const TempDir dir;
  std::filesystem::create_directories((dir.path() / c.menu_file).parent_path());
  dir.Write(c.menu_file, c.bytes);
  if (!c.link.empty()) {
    const std::filesystem::path link = dir.path() / c.link;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(
        std::filesystem::relative(dir.path() / c.menu_file, link.parent_path()), link);
  }
  const std::set<std::filesystem::path> before = Entries(dir);
  const bool from_input = c.argument == "-";
  Redirections redirections;
  redirections.standard_output = (dir.path() / "diff.patch").string();
  if (from_input) redirections.standard_input = (dir.path() / c.menu_file).string();
  const ProcessResult diff = RunZormel({"--diff", c.argument}, redirections);
  const std::string rewritten = Rewritten(dir, c.bytes);
  const std::string output = dir.Read("diff.patch");
  EXPECT_EQ(diff.err, "");
  // The menu file is only looked at.
  EXPECT_EQ(dir.Read(c.menu_file), c.bytes);
  std::set<std::filesystem::path> after = Entries(dir);
  after.erase("diff.patch");
  EXPECT_EQ(after, before);
  if (rewritten == c.bytes) {
    EXPECT_EQ(diff.exit_code, 0);
    EXPECT_EQ(output, "");
    return;
  }
  ASSERT_EQ(diff.exit_code, 1);
  for (const std::string mark : {"--- ", "\n+++ "}) {
    EXPECT_NE(output.find(mark + c.shown + "\t"), std::string::npos) << mark << output;
  }
  const std::string copy = c.link.empty() ? c.menu_file : c.link;
  const Applied applied = ApplyToCopy(dir, "diff.patch", copy, c.bytes, !from_input);
  EXPECT_EQ(applied.status, 0) << applied.log << output;
  EXPECT_EQ(applied.text, rewritten) << output;
}

std::string EveryLineChanges() {
  std::string menu;
  for (int i = 0; i < 40; ++i) menu += "*item " + std::to_string(i) + "\n";
  return menu;
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, DiffRoundTrip,
    ::testing::Values(RoundTrip{"CrLf", "%Main\r\n*One\r\n?Explained\r\n" + kTidyLine},
                      RoundTrip{"LfOnly", kUntidy},
                      // patch sees one line, the rewrite writes three.
                      RoundTrip{"CrOnly", "%Main\r*One\r*Three\r"},
                      RoundTrip{"Mixed", "plain\r\n%T\r*a\r\n?why\n#\r\n*last\r"},
                      RoundTrip{"LastLineWithoutEnd", "%T\r\n*a\r\n*last"},
                      RoundTrip{"LastLineWithoutEndAfterLf", "*a\n*b"},
                      RoundTrip{"CrAtTheVeryEnd", kTidyLine + "*a\r\n*b\r"},
                      RoundTrip{"CtrlZTail",
                                "%T\r\n\x1a"
                                "after the end\r\n"},
                      RoundTrip{"CtrlZInALine",
                                "*one\r\n*tw\x1a"
                                "o\r\nmore\r\n"},
                      RoundTrip{"CtrlZFirst",
                                "\x1a"
                                "all after the end\r\nof the text\r\n"},
                      RoundTrip{"Nuls", "*o\0ne\r\n\0\r\n%T\0\r\n"s},
                      RoundTrip{"Tidy", "%" + std::string(34, ' ') + "T" + std::string(35, ' ') +
                                            "\r\n" + kTidyLine},
                      RoundTrip{"Empty", ""}, RoundTrip{"EveryLineChanges", EveryLineChanges()},
                      // Changes seven, then six unchanged lines apart: hunks part, then join.
                      RoundTrip{"HunksParted",
                                Repeated(kTidyLine, 10) + "*x\n" + Repeated(kTidyLine, 7) + "*y\n" +
                                    Repeated(kTidyLine, 6) + "*z\n" + Repeated(kTidyLine, 4)}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Names, DiffRoundTrip,
    ::testing::Values(
        RoundTrip{"TwoWords", kUntidy, "TWO WORDS.MDF", "two words", "\"TWO WORDS.MDF\""},
        // The link is shown, by the name given, and the reader patches the file of that name.
        RoundTrip{"Link", kUntidy, "menus/REAL.MDF", "here/menu", "here/MENU.MDF", "here/MENU.MDF"},
        RoundTrip{"StandardInput", kUntidy, "INPUT", "-", "-"}),
    CaseName());

// Blocks of 100 changed lines between 7 unchanged ones: each hunk must stand where its lines
// are, or patch has to hunt for them.
TEST(Diff, HunksStandAtTheirLinesInALongFile) {
  const TempDir dir;
  const std::string block = Repeated("*\r\n", 100) + Repeated("R\r\n", 7);
  constexpr int kBlocks = 30;
  const std::string menu = Repeated(block, kBlocks);
  dir.Write("F.MDF", menu);
  Redirections redirections;
  redirections.standard_output = (dir.path() / "f.patch").string();
  ASSERT_EQ(RunZormel({"--diff", "f"}, redirections).exit_code, 1);
  const std::string output = dir.Read("f.patch");
  std::vector<std::string> headers;
  for (std::size_t at = output.find("\n@@"); at != std::string::npos;
       at = output.find("\n@@", at + 1)) {
    headers.push_back(output.substr(at + 1, output.find('\n', at + 1) - at - 1));
  }
  ASSERT_EQ(headers.size(), kBlocks);
  // The first hunk has no context before it; each other one three lines on either side.
  EXPECT_EQ(headers[0], "@@ -1,103 +1,103 @@");
  for (int k = 1; k < kBlocks; ++k) {
    const std::string first = std::to_string(107 * k - 2);
    EXPECT_EQ(headers[k], "@@ -" + first + ",106 +" + first + ",106 @@") << k;
  }
  const Applied applied = ApplyToCopy(dir, "f.patch", "F.MDF", menu);
  EXPECT_EQ(applied.status, 0) << applied.log;
  EXPECT_EQ(applied.log.find("offset"), std::string::npos) << applied.log;
  EXPECT_EQ(applied.log.find("fuzz"), std::string::npos) << applied.log;
  EXPECT_EQ(applied.text, Rewritten(dir, menu));
}

#ifndef __SANITIZE_ADDRESS__

// What a run of --diff on a 64 MiB file needs, with a margin: the program, the buffers of the
// walk and the rewrite's reading ahead, 16 MiB in all.
constexpr std::size_t kEnoughAddressSpace = 32 * kMiB;
// Enough for a small file, too little for the widths of two million menus (a helper thread
// that cannot get its stack only means the run goes without it).
constexpr std::size_t kTooLittleAddressSpace = 9 * kMiB;
constexpr int kManyMenus = 2'000'000;

// One large generated file, every kind of line end in it, in bounded memory.
TEST(DiffLargeFile, RoundTripsInBoundedMemory) {
  const TempDir dir;
  constexpr std::size_t kOutputLimit = 256 * kMiB;
  ASSERT_EQ(Shell(Limited(0, kOutputLimit) + "python3 " ZORMEL_MENU_FILE_MAKER
                                             " -s 64 --line-ends mixed BIG.MDF"),
            0);
  ASSERT_EQ(Shell(Limited(kEnoughAddressSpace, kOutputLimit) + ZORMEL_BINARY
                  " --diff big > big.patch 2> big.err"),
            1)
      << dir.Read("big.err");
  EXPECT_EQ(dir.Read("big.err"), "");
  std::filesystem::copy_file(dir.path() / "BIG.MDF", dir.path() / "COPY.MDF");
  ASSERT_EQ(Shell(Limited(0, kOutputLimit) + "patch --binary --quiet -p0 -i big.patch COPY.MDF"),
            0);
  std::filesystem::remove(dir.path() / "big.patch");
  ASSERT_EQ(Shell(Limited(0, kOutputLimit) + ZORMEL_BINARY " big"), 0);
  EXPECT_EQ(Shell("cmp -s BIG.MDF COPY.MDF"), 0) << "the patched copy differs from the rewrite";
}

// Without room for a thread's stack the rewrite reads and writes without its helpers, and the
// diff is the same.
TEST(Diff, AHelperThreadThatCannotStartIsDoneWithout) {
  const TempDir dir;
  // Large enough for the rewrite to read ahead and write back.
  dir.Write("LARGE.MDF", Repeated(kUntidy, 1'000'000));
  ASSERT_EQ(Shell(Limited(0, 128 * kMiB) + ZORMEL_BINARY " --diff large > free.patch"), 1);
  ASSERT_EQ(Shell(WithoutRoomForAThread(128 * kMiB) + ZORMEL_BINARY
                  " --diff large > limited.patch 2> err.txt"),
            1)
      << dir.Read("err.txt");
  EXPECT_EQ(dir.Read("err.txt"), "");
  const auto hunks = [&](const std::string& name) {
    const std::string patch = dir.Read(name);
    // After the two header lines, which hold the times of the files.
    return patch.substr(patch.find("\n@@"));
  };
  EXPECT_TRUE(hunks("free.patch") == hunks("limited.patch"));
}

// Memory runs out for the large file alone: it is reported and not checked, and the small
// ones around it are diffed all the same.
TEST(Diff, OutOfMemoryFailsThatNameAlone) {
  const TempDir dir;
  dir.Write("SMALL.MDF", kUntidy);
  dir.Write("LARGE.MDF", Repeated(kUntidy, kManyMenus));
  const int status = Shell(Limited(kTooLittleAddressSpace, 128 * kMiB) + ZORMEL_BINARY
                           " --diff small large small > out.patch 2> err.txt");
  const std::string out = dir.Read("out.patch");
  const std::string err = dir.Read("err.txt");
  EXPECT_EQ(status, 2) << err;
  EXPECT_NE(err.find("zormel: LARGE.MDF: out of memory"), std::string::npos) << err;
  EXPECT_EQ(out.find("LARGE.MDF"), std::string::npos);
  std::size_t diffs = 0;
  for (std::size_t at = out.find("--- SMALL.MDF\t"); at != std::string::npos;
       at = out.find("--- SMALL.MDF\t", at + 1)) {
    ++diffs;
  }
  EXPECT_EQ(diffs, 2) << out;
  EXPECT_EQ(dir.Read("LARGE.MDF"), Repeated(kUntidy, kManyMenus));
}

#endif

// The colours of an added line: the text in green, its trailing blanks on red, the CR behind
// them as it was.
TEST(Diff, ColourMarksEveryKindOfLine) {
  const TempDir dir;
  dir.Write("C.MDF", "*One\nplain\n   \n\tx\t\n");
  const ProcessResult result = RunZormel({"--diff", "--color=always", "c"});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  const std::string headers_end = "\x1b[m\n";
  ASSERT_EQ(result.out.substr(0, 14), "\x1b[1m--- C.MDF\t");
  const std::size_t second = result.out.find(headers_end) + headers_end.size();
  ASSERT_EQ(result.out.substr(second, 14), "\x1b[1m+++ C.MDF\t");
  const std::size_t hunk = result.out.find(headers_end, second) + headers_end.size();
  EXPECT_EQ(result.out.substr(hunk),
            "\x1b[36m@@ -1,4 +1,4 @@\x1b[m\n"
            "\x1b[31m-*One\x1b[m\n"
            "\x1b[31m-plain\x1b[m\n"
            "\x1b[31m-   \x1b[m\n"
            "\x1b[31m-\tx\t\x1b[m\n"
            "\x1b[32m+* One\x1b[m\x1b[41m \r\x1b[m\n"
            "\x1b[32m+plain\r\x1b[m\n"
            "\x1b[32m+\x1b[m\x1b[41m   \r\x1b[m\n"
            "\x1b[32m+\tx\x1b[m\x1b[41m\t\r\x1b[m\n");
}

struct ColourCase {
  std::string name;
  std::vector<std::string> options;
  bool terminal;
  // NO_COLOR's value; unset when null.
  const char* no_color;
  bool coloured;
};

class DiffColourWhen : public ::testing::TestWithParam<ColourCase> {};

// Whether the diff comes in colour, on a terminal or into a pipe.
TEST_P(DiffColourWhen, ColoursAsAsked) {
  const ColourCase& c = GetParam();
  const TempDir dir;
  dir.Write("C.MDF", kUntidy);
  const ScopedEnvironment no_color("NO_COLOR", c.no_color);
  std::vector<std::string> arguments = c.options;
  arguments.insert(arguments.end(), {"--diff", "c"});
  std::string out;
  if (c.terminal) {
    Pty pty(80, 25);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    StartedZormel run(arguments, {.input = nothing, .output = pty.slave(), .error = 2});
    ::close(nothing);
    EXPECT_EQ(run.Wait(), 1);
    out = pty.Output();
  } else {
    const ProcessResult result = RunZormel(arguments);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    out = result.out;
  }
  EXPECT_NE(out.find("* One"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b') != std::string::npos, c.coloured) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Options, DiffColourWhen,
    ::testing::Values(ColourCase{"AlwaysIntoAPipe", {"--color=always"}, false, nullptr, true},
                      ColourCase{"AlwaysDespiteNoColor", {"--color=always"}, false, "1", true},
                      ColourCase{"NeverOnATerminal", {"--color=never"}, true, nullptr, false},
                      ColourCase{"DefaultOnATerminal", {}, true, nullptr, true},
                      ColourCase{"AutoOnATerminal", {"--color=auto"}, true, nullptr, true},
                      ColourCase{"BareOptionOnATerminal", {"--color"}, true, nullptr, true},
                      ColourCase{"NoColorOnATerminal", {}, true, "1", false},
                      ColourCase{"EmptyNoColorOnATerminal", {}, true, "", true},
                      ColourCase{"DefaultIntoAPipe", {}, false, nullptr, false}),
    CaseName());

TEST(Diff, UnknownColourWhenIsAUsageError) {
  const TempDir dir;
  dir.Write("C.MDF", kUntidy);
  const ProcessResult result = RunZormel({"--diff", "--color=bogus", "c"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
            "zormel: invalid argument 'bogus' for '--color' (always, never or auto)");
  EXPECT_EQ(dir.Read("C.MDF"), kUntidy);
}

}  // namespace
}  // namespace zormel::testing
