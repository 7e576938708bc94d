// The options beside the DOS command line, run as a shell runs them, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/blanks.hpp"
#include "support/file_size_limit.hpp"
#include "support/run_binary.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

// A file that a rewrite leaves byte for byte as it is, and one it changes.
const std::string kTidy = "%" + Blanks(34) + "T" + Blanks(35) + "\r\nplain line\r\n";
const std::string kUntidy = "%Main\n*One\n*Three\n";
// The title is centred in 70 columns: 33 + 4 + 33. The items are padded to the longest one and a
// blank: "Three" takes 5 + 1, so "One" gets three blanks.
const std::string kUntidyRewritten =
    "%" + Blanks(33) + "Main" + Blanks(33) + "\r\n* One   \r\n* Three \r\n";

// Every file of the directory with its text and modification time, to show that nothing in it
// was touched.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  // Keyed by name, so two snapshots compare equal whatever order the directory is listed in.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // A directory has no text to read; the tests look into their tmp directory separately.
    if (entry.is_directory()) continue;
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    const std::string name = entry.path().filename().string();
    // The time, down to nanoseconds, shows a file that was written again with the same bytes.
    files[name] = std::to_string(status.st_mtim.tv_sec) + "." +
                  std::to_string(status.st_mtim.tv_nsec) + ":" + dir.Read(name);
  }
  return files;
}

// What standard error holds for a missing file: the DOS message first, then the plain words. The
// name is given as the program reports it, in upper case and with its extension.
std::string NoSuchFile(const std::string& name) {
  return " <Error>  Cannot find " + name + "\nzormel: " + name + ": no such file\n";
}

TEST(Options, SeveralNamesAreOneRunAfterAnotherAndAMissingOneFailsTheWhole) {
  const TempDir dir;
  dir.Write("a.mdf", kUntidy);
  dir.Write("B.MDF", kUntidy);
  const ProcessResult result = RunZormel({"a", "nosuch", "B.MDF"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, NoSuchFile("NOSUCH.MDF"));
  // The names on both sides of the missing one are still rewritten. The argument "a" found the
  // lower-case a.mdf, and its backup keeps that case.
  for (const char* name : {"a.mdf", "B.MDF"}) EXPECT_EQ(dir.Read(name), kUntidyRewritten);
  EXPECT_EQ(dir.Read("a.###"), kUntidy);
  // A name with a blank in it is one name, as the shell hands it over.
  dir.Write("TWO WORDS.MDF", kTidy);
  // Here "a" is rewritten a second time, and a tidy file gets its backup like an untidy one.
  const ProcessResult quoted = RunZormel({"two words", "a"});
  EXPECT_EQ(quoted.exit_code, 0);
  EXPECT_TRUE(dir.Exists("TWO WORDS.###"));
}

TEST(Options, CheckListsTheFilesARewriteWouldChangeAndTouchesNothing) {
  const TempDir dir;
  dir.Write("tidy.mdf", kTidy);
  dir.Write("UNTIDY.MDF", kUntidy);
  // The work files go to a private directory under TMPDIR, which is gone again afterwards.
  std::filesystem::create_directory(dir.path() / "tmp");
  const std::string tmp = (dir.path() / "tmp").string();
  const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
  // Taken once, after the last file is set up: no case may change anything, so the same snapshot
  // serves them all.
  const auto before = Snapshot(dir);
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string out;
    std::string err;
  };
  // The exit code is 0 when no file would change, 1 when one would, and 2 when a file could not be
  // looked at. The 2 outweighs the 1, yet the files around the missing one are still looked at and
  // listed.
  const Case cases[] = {
      {{"--check", "tidy"}, 0, "", ""},
      {{"-c", "tidy", "untidy"}, 1, "UNTIDY.MDF\n", ""},
      {{"untidy.mdf", "--check", "TIDY"}, 1, "UNTIDY.MDF\n", ""},
      {{"-c", "untidy", "nosuch", "tidy"}, 2, "UNTIDY.MDF\n", NoSuchFile("NOSUCH.MDF")},
      {{"--diff", "tidy"}, 0, "", ""},
      {{"-d", "nosuch"}, 2, "", NoSuchFile("NOSUCH.MDF")},
  };
  for (const Case& c : cases) {
    const ProcessResult result = RunZormel(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments[1];
    EXPECT_EQ(result.out, c.out) << c.arguments[1];
    EXPECT_EQ(result.err, c.err) << c.arguments[1];
    EXPECT_EQ(Snapshot(dir), before) << c.arguments[1];
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.arguments[1];
  }
}

// Two copies of each menu take different ways to the rewrite: MENU.MDF through the diff and patch,
// COPY.MDF through the program itself. They must end up with the same bytes.
TEST(Options, DiffIsAPatchThatGivesTheRewriteByteForByte) {
  const TempDir dir;
  // Line ends of every kind, a last line without one, and text after a Ctrl-Z that the
  // rewrite drops.
  const std::string menus[] = {
      kUntidy,
      "plain\r\n%T\r*a\r\n?why\n#\r\n" + std::string(60, 'x') + "\r\n*last",
      "%T\r\n\x1a"
      "after the end\r\n",
      // Nothing is left of it.
      "\x1a"
      "all after the end\r\nof the text\r\n",
  };
  for (const std::string& menu : menus) {
    dir.Write("MENU.MDF", menu);
    dir.Write("COPY.MDF", menu);
    const ProcessResult diff = RunZormel({"--diff", "menu"});
    ASSERT_EQ(diff.exit_code, 1) << diff.err;
    // The 13 characters are "--- " (4), "MENU.MDF" (8) and the tab (1); what follows the tab is
    // left unchecked.
    EXPECT_EQ(diff.out.substr(0, 13), "--- MENU.MDF\t");
    EXPECT_EQ(dir.Read("MENU.MDF"), menu);
    EXPECT_FALSE(dir.Exists("MENU.###"));
    dir.Write("menu.patch", diff.out);
    // --binary keeps patch from touching the carriage returns, which are part of what the rewrite
    // changes, and -p0 takes the file name as it stands in the diff.
    ASSERT_EQ(std::system("patch --binary --quiet -p0 < menu.patch"), 0) << diff.out;
    ASSERT_EQ(RunZormel({"copy"}).exit_code, 0);
    EXPECT_EQ(dir.Read("MENU.MDF"), dir.Read("COPY.MDF"));
    // The next menu starts without a backup, as this one did; a backup that already stands is not
    // replaced.
    std::filesystem::remove(dir.path() / "COPY.###");
  }
  dir.Write("TIDY.MDF", kTidy);
  const ProcessResult nothing = RunZormel({"-d", "tidy"});
  EXPECT_EQ(nothing.exit_code, 0);
  EXPECT_EQ(nothing.out, "");
}

TEST(Options, TheFilterRewritesStandardInputAndWritesNothingWhenItFails) {
  const TempDir dir;
  dir.Write("input", kUntidy);
  const ProcessResult rewritten = RunZormel({"-"}, {.standard_input = "input"});
  EXPECT_EQ(rewritten.exit_code, 0);
  EXPECT_EQ(rewritten.out, kUntidyRewritten);
  EXPECT_EQ(rewritten.err, "");

  // One character over the limit of 50, in the second line. The title before it is good, so an
  // empty standard output shows that nothing is written until the whole text has passed.
  dir.Write("input", "%ok\r\n?" + std::string(51, 'e') + "\r\nplain\r\n");
  const ProcessResult failed = RunZormel({"-"}, {.standard_input = "input"});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err,
            "Error  5  Occurred @ Line  32767 \n"
            "zormel: (standard input): line 2: an explanation longer than 50 characters (51)\n");

  // A full disk under standard output.
  dir.Write("input", kUntidy);
  // Each write to /dev/full fails with ENOSPC, so the rewrite itself succeeds and only its output
  // is lost.
  const ProcessResult full =
      RunZormel({"-"}, {.standard_input = "input", .standard_output = "/dev/full"});
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.err, "zormel: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
  // The input is the only file left in the directory. With one name expected, the order of the
  // listing does not matter.
  EXPECT_EQ(std::vector<std::string>({"input"}), [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }());
}

// Standard input is taken from where it stands, whether it and standard output are files or
// pipes.
TEST(Options, TheFilterReadsStandardInputOnFromItsPlaceThroughFilesAndPipes) {
  const TempDir dir;
  dir.Write("input", kUntidy);
  dir.Write("behind a line", "not a menu line\n" + kUntidy);
  // The single quotes reach bash inside the double quotes of the command below and keep a path
  // with blanks in one piece.
  const std::string zormel = std::string("'") + ZORMEL_BINARY + "' -";
  // The two with read take the first line off before the filter starts. On a file, read leaves the
  // offset just behind that line, so a filter that went back to the start would rewrite "not a
  // menu line" too.
  for (const std::string& pipeline : {
           zormel + " < input > out",
           "cat input | " + zormel + " | cat > out",
           "{ IFS= read -r line; " + zormel + "; } < 'behind a line' > out",
           "{ IFS= read -r line; " + zormel + " | cat; } < 'behind a line' > out",
       }) {
    std::filesystem::remove(dir.path() / "out");
    const std::string command = "bash -c \"" + pipeline + "\"";
    // Where cat ends the pipeline the status is cat's, not the filter's, so it is the comparison
    // of the output that proves the rewrite.
    ASSERT_EQ(std::system(command.c_str()), 0) << pipeline;
    EXPECT_EQ(dir.Read("out"), kUntidyRewritten) << pipeline;
  }
}

TEST(Options, AFilterEndedByAClosedPipeLeavesNoTemporaryFileBehind) {
  const TempDir dir;
  std::filesystem::create_directory(dir.path() / "tmp");
  const std::string tmp = (dir.path() / "tmp").string();
  const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
  std::string big;
  // Each title becomes a line of 1 + 70 + 2 = 73 bytes, so the output is about 1.4 MB, far more
  // than a pipe usually buffers. The filter therefore cannot finish before head is gone.
  for (int line = 0; line < 20000; ++line) big += "%Title " + std::to_string(line) + "\r\n";
  dir.Write("input", big);
  // head takes one byte and goes; the filter's next write ends it by SIGPIPE.
  const std::string pipeline =
      std::string("'") + ZORMEL_BINARY + "' - < input | head -c 1 > /dev/null";
  // The status of a pipeline is that of its last command, head, so 0 is right although the filter
  // is ended by a signal.
  ASSERT_EQ(std::system(pipeline.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST(Options, AllRewritesEveryMenuFileWithoutATerminal) {
  const TempDir dir;
  dir.Write("A.MDF", kUntidy);
  dir.Write("b.mdf", kUntidy);
  // Holds the text of a menu under another extension: --all goes by the name, not by what is in
  // the file.
  dir.Write("NOTES.TXT", kUntidy);
  const ProcessResult all = RunZormel({"--all"});
  EXPECT_EQ(all.exit_code, 0);
  EXPECT_EQ(all.out + all.err, "");
  for (const char* name : {"A.MDF", "b.mdf"}) EXPECT_EQ(dir.Read(name), kUntidyRewritten);
  EXPECT_EQ(dir.Read("NOTES.TXT"), kUntidy);
  EXPECT_FALSE(dir.Exists("PELTOX.WRK"));

  // Finding no menu file is reported on standard error but is not a failure: the exit code stays
  // 0.
  const TempDir empty;
  const ProcessResult none = RunZormel({"-a"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.err,
            "< No .mdf Files Found! >\nzormel: no menu file (NAME.MDF) in this directory\n");
}

TEST(Options, AllTakesTheListingsNamesFromTheLastAndGoesOnPastOneItCannotOpen) {
  const TempDir dir;
  dir.Write("A.MDF", kUntidy);
  dir.Write("B.MDF", kUntidy);
  // A command interpreter whose listing names two files that are not there.
  dir.Write("listing.sh",
            "#!/bin/sh\nprintf 'GONE1    MDF\\r\\nA        MDF\\r\\nGONE2    MDF\\r\\n"
            "B        MDF\\r\\n' > PELTOX.WRK\n");
  ::chmod("listing.sh", 0755);
  const std::string interpreter = (dir.path() / "listing.sh").string();
  const ScopedEnvironment comspec("COMSPEC", interpreter.c_str());
  const ProcessResult all = RunZormel({"--all"});
  EXPECT_EQ(all.exit_code, 1);
  // The listing is taken from its end: B, GONE2, A, GONE1. That is why GONE2 is reported before
  // GONE1, and why A is rewritten after a failure.
  EXPECT_EQ(all.err,
            NoSuchFile("GONE2.MDF") + NoSuchFile("GONE1.MDF") + "zormel: 2 rewritten, 2 failed\n");
  for (const char* name : {"A.MDF", "B.MDF"}) EXPECT_EQ(dir.Read(name), kUntidyRewritten);
  EXPECT_FALSE(dir.Exists("PELTOX.WRK"));
}

TEST(Options, AllGoesOnPastEveryFileThatFailsAndCountsThem) {
  const TempDir dir;
  // Listed A to E and taken from the last: good ones before, between and after the bad ones.
  const std::string many_lines = [] {
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "plain line of the menu\r\n";
    return lines;
  }();
  const std::string bad_title = many_lines + "%" + std::string(75, 'T') + "\r\n";
  const std::string bad_explanation = "%ok\r\n?" + std::string(60, 'e') + "\r\n";
  dir.Write("A.MDF", kUntidy);
  dir.Write("B.MDF", bad_title);
  dir.Write("C.MDF", kUntidy);
  dir.Write("D.MDF", bad_explanation);
  dir.Write("E.MDF", kUntidy);
  const ProcessResult all = RunZormel({"--all"});
  EXPECT_EQ(all.exit_code, 1);
  EXPECT_EQ(all.out, "");
  // D comes before B because the files are taken from the last. Each failure has its own two
  // lines, and the count stands once at the end.
  EXPECT_EQ(all.err,
            "Error  5  Occurred @ Line  32767 \n"
            "zormel: D.MDF: line 2: an explanation longer than 50 characters (60)\n"
            "Error  5  Occurred @ Line  32767 \n"
            "zormel: B.MDF: line 2001: a title longer than 70 characters (75)\n"
            "zormel: 3 rewritten, 2 failed\n");
  for (const char* name : {"A.MDF", "C.MDF", "E.MDF"}) EXPECT_EQ(dir.Read(name), kUntidyRewritten);
  EXPECT_EQ(dir.Read("B.MDF"), bad_title);
  EXPECT_EQ(dir.Read("D.MDF"), bad_explanation);
  // A file that breaks a rule leaves neither a work file nor a backup, and the list of names is
  // gone as well.
  for (const char* name : {"B.WRK", "D.WRK", "B.###", "D.###", "PELTOX.WRK"}) {
    EXPECT_FALSE(dir.Exists(name)) << name;
  }
  // Run again: only the bad ones fail, and the first backups stay as they were made.
  const ProcessResult again = RunZormel({"-a"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_TRUE(again.err.ends_with("zormel: 3 rewritten, 2 failed\n")) << again.err;
  // A.MDF was already tidy when the second run took it. A backup made anew would hold the
  // rewritten text and the original would be lost.
  EXPECT_EQ(dir.Read("A.###"), kUntidy);
}

// The next file is read and written while the work file before it is synced: whatever becomes
// of the file before, the later ones are left as a run of one file after another leaves them.
TEST(Options, AllLeavesTheFilesAfterAFailureAsIfNoneHadBeenLookedAt) {
  // Some user id other than root's; the number comes back in the expected message of the last
  // case.
  constexpr uid_t kStranger = 54321;
  struct Case {
    const char* name;
    // C, taken first, fails after its work file is written; B, taken next, may have a work file
    // standing from before.
    bool c_fatal;
    // Tells a work file that this run made ahead of its turn, which has to go, from one that it
    // found there, which has to stay.
    bool b_work_file_standing;
    const char* err;
  };
  const Case cases[] = {
      {"a failed replace ends the run", true, false,
       "zormel: C.MDF: not replaced: read-only to DOS (no write permission), or no regular file "
       "(a directory, FIFO or device); the rewritten text is in C.WRK\n"},
      {"a work file that stood before stays as it was", true, true,
       "zormel: C.MDF: not replaced: read-only to DOS (no write permission), or no regular file "
       "(a directory, FIFO or device); the rewritten text is in C.WRK\n"},
      {"a refused backup is passed over", false, false,
       "Error  70  Occurred @ Line  140 \nzormel: C.MDF: C.### belongs to user 54321, neither the "
       "menu file's owner nor you, so it is not taken as its backup; not replaced\nzormel: 2 "
       "rewritten, 1 failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    for (const char* name : {"A.MDF", "B.MDF", "C.MDF"}) dir.Write(name, kUntidy);
    // A backup stands in each of the cases: with a read-only C.MDF the replace then fails, while a
    // backup owned by a stranger is refused.
    dir.Write("C.###", "planted");
    if (c.c_fatal) {
      ::chmod("C.MDF", 0444);
    } else {
      // GTEST_SKIP leaves the whole test, not just this round. The case that needs root is the
      // last, so the others have run by then; a new case belongs before it.
      if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
      ASSERT_EQ(::chown("C.###", kStranger, kStranger), 0);
    }
    if (c.b_work_file_standing) dir.Write("B.WRK", "left by another run");
    const ProcessResult all = RunZormel({"--all"});
    EXPECT_EQ(all.exit_code, 1);
    EXPECT_TRUE(all.err.ends_with(c.err)) << all.err;
    EXPECT_EQ(dir.Read("C.MDF"), kUntidy);
    EXPECT_EQ(dir.Read("C.###"), "planted");
    // The run ended at C: its rewritten text is kept in C.WRK for the user, and B and A, which
    // come after it, still have their old text and no backups.
    if (c.c_fatal) {
      EXPECT_EQ(dir.Read("C.WRK"), kUntidyRewritten);
      for (const char* name : {"A.MDF", "B.MDF"}) EXPECT_EQ(dir.Read(name), kUntidy) << name;
      for (const char* name : {"A.WRK", "A.###", "B.###"}) EXPECT_FALSE(dir.Exists(name)) << name;
      if (c.b_work_file_standing) {
        EXPECT_EQ(dir.Read("B.WRK"), "left by another run");
      } else {
        EXPECT_FALSE(dir.Exists("B.WRK"));
      }
    } else {
      // Only C was passed over: its work file is gone, and the other two are rewritten with
      // backups as usual.
      EXPECT_FALSE(dir.Exists("C.WRK"));
      for (const char* name : {"A.MDF", "B.MDF"}) EXPECT_EQ(dir.Read(name), kUntidyRewritten);
      for (const char* name : {"A.###", "B.###"}) EXPECT_EQ(dir.Read(name), kUntidy) << name;
    }
  }
}

TEST(Options, AWrongCommandLineIsAUsageErrorThatTouchesNothing) {
  const TempDir dir;
  dir.Write("MENU.MDF", kUntidy);
  const auto before = Snapshot(dir);
  const std::string usage =
      "Usage: zormel [-c|-d] [NAME]... | zormel -a | zormel -\n"
      "Try 'zormel --help' for more information.\n";
  // The message names the option as it was typed: "--vers" stays short, and a value is cut off at
  // the "=". In a group of letters the first one unknown is named, so "-cx" is refused for its x.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--foo", "menu"}, "unknown option '--foo'"},
      {{"menu", "-x"}, "unknown option '-x'"},
      // The option refused, not the one before it.
      {{"--check", "-Bx"}, "unknown option '-B'"},
      {{"-cx", "menu"}, "unknown option '-x'"},
      {{"-c", "--foo=1", "menu"}, "unknown option '--foo'"},
      // A menu file named so is reached after "--".
      {{"MENU.MDF", "-B.MDF"}, "unknown option '-B'"},
      {{"--check=menu"}, "option '--check' takes no value"},
      {{"--vers=2", "menu"}, "option '--vers' takes no value"},
      {{"--check"}, "--check needs a menu name"},
      {{"--diff", "--check", "menu"}, "--diff and --check cannot be combined"},
      {{"--all", "menu"}, "--all takes no menu name"},
      {{"menu", ""}, "an empty menu name"},
      {{"-", "menu"}, "standard input (-) is rewritten alone"},
  };
  for (const auto& [arguments, message] : cases) {
    const ProcessResult result = RunZormel(arguments);
    EXPECT_EQ(result.exit_code, 2) << message;
    EXPECT_EQ(result.out, "") << message;
    // Compared whole, so a command line with a fault gets one message and the usage, and nothing
    // else.
    EXPECT_EQ(result.err, "zormel: " + message + "\n" + usage);
  }
  EXPECT_EQ(Snapshot(dir), before);
}

TEST(Options, AfterTwoDashesANameMayStartWithADash) {
  const TempDir dir;
  dir.Write("-x.mdf", kUntidy);
  const ProcessResult dashed = RunZormel({"--", "-x"});
  EXPECT_EQ(dashed.exit_code, 0) << dashed.err;
  EXPECT_EQ(dir.Read("-x.mdf"), kUntidyRewritten);
  // After "--" even a known option is a menu name: it is put in upper case, given the extension
  // and then not found.
  EXPECT_EQ(RunZormel({"--", "--help"}).err, NoSuchFile("--HELP.MDF"));
}

TEST(Options, ThePlainWordsNameTheFileTheLineAndTheReason) {
  const TempDir dir;
  std::string menu = "%ok\r\n";
  for (int line = 2; line < 12; ++line) menu += "*item\r\n";
  menu += "%" + std::string(74, 't') + "\r\n";
  dir.Write("MENU.MDF", menu);
  const ProcessResult rule = RunZormel({"menu"});
  EXPECT_EQ(rule.err,
            "Error  5  Occurred @ Line  32767 \n"
            "zormel: MENU.MDF: line 12: a title longer than 70 characters (74)\n");

  // A refusal of the system, in the system's words.
  ASSERT_EQ(::symlink("LOOP.MDF", "LOOP.MDF"), 0);
  const ProcessResult refusal = RunZormel({"loop"});
  // The DOS line is the same as for a missing file; only the plain words tell that the link leads
  // back to itself.
  EXPECT_EQ(refusal.err, " <Error>  Cannot find LOOP.MDF\nzormel: LOOP.MDF: " +
                             std::string(std::strerror(ELOOP)) + "\n");

  // The disk full under the work file, here by the file-size limit.
  dir.Write("BIG.MDF", std::string(8192, 'x') + "\r\n");
  ProcessResult full;
  {
    // Set only after the menu file is written, since that file is itself over the limit: 8194
    // bytes against 4096. The work file needs as much room, so writing it fails with EFBIG.
    const FileSizeLimit limit(4096);
    full = RunZormel({"big"});
  }
  // It is the work file that is named here, as the one that could not be written, not the menu
  // file.
  EXPECT_EQ(full.err, "Error  61  Occurred @ Line  140 \nzormel: BIG.WRK: " +
                          std::string(std::strerror(EFBIG)) + "\n");
  EXPECT_EQ(full.exit_code, 1);
}

}  // namespace
}  // namespace zormel::testing
