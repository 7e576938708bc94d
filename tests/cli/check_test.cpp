// --check run as a shell runs it, on real files: which files are tidy, which are not, which
// could not be checked and why, and that nothing is written anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rewrite/pieces/piece_plan.hpp"
#include "support/blanks.hpp"
#include "support/file_size_limit.hpp"
#include "support/generated_menu.hpp"
#include "support/process_limits.hpp"
#include "support/processor_affinity.hpp"
#include "support/run_binary.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

TEST(Check, AFileFreshFromARewriteIsTidyAtEveryRewrite) {
  const TempDir dir;
  const std::string x48(48, 'x');
  // The 48-character menu changes its form at every rewrite; both forms are tidy.
  dir.Write("WIDE.MDF", "%Wide\n*" + x48 + "\n*short\n");
  dir.Write("menu.mdf", "%Main\r\n*  One\r\n* Three\r\n?Why\r\n#\r\n*after\r\n");
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(RunZormel({"wide", "menu"}).exit_code, 0);
    const ProcessResult check = RunZormel({"--check", "--", "WIDE.MDF", "menu.mdf"});
    EXPECT_EQ(check.exit_code, 0) << "round " << round << ": " << check.out << check.err;
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "");
  }
  EXPECT_EQ(dir.Read("WIDE.MDF").substr(0, 73), "%" + Blanks(33) + "Wide" + Blanks(33) + "\r\n");
}

TEST(Check, ExitsByTheWorstOfItsFilesAndNamesEach) {
  const TempDir dir;
  const std::filesystem::path tmp = dir.path() / "tmp";
  std::filesystem::create_directory(tmp);
  const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
  dir.Write("TIDY.MDF", "%" + Blanks(34) + "T" + Blanks(35) + "\r\n");
  dir.Write("UNTIDY.MDF", "%" + Blanks(34) + "T" + Blanks(35) + "\n");
  dir.Write("BAD.MDF", "%" + std::string(74, 'T') + "\r\n*ok\r\n%" + std::string(80, 't') +
                           "\r\n?" + std::string(60, 'e') + "\r\n");
  ASSERT_EQ(::symlink("UNTIDY.MDF", "LINK.MDF"), 0);
  const auto bad_lines = [](const std::string& name) {
    return name + ":1: a title longer than 70 characters (74)\n" + name +
           ":3: a title longer than 70 characters (80)\n" + name +
           ":4: an explanation longer than 50 characters (60)\n";
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int exit_code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--check", "tidy"}, "/dev/null", 0, "", ""},
      {{"--check", "tidy", "untidy", "link"}, "/dev/null", 1, "UNTIDY.MDF\nLINK.MDF\n", ""},
      {{"--check", "bad", "untidy"}, "/dev/null", 2, "UNTIDY.MDF\n", bad_lines("BAD.MDF")},
      {{"--check", "nosuch", "tidy"},
       "/dev/null",
       2,
       "",
       " <Error>  Cannot find NOSUCH.MDF\nzormel: NOSUCH.MDF: no such file\n"},
      {{"--check", "-"}, "TIDY.MDF", 0, "", ""},
      {{"--check", "-"}, "UNTIDY.MDF", 1, "-\n", ""},
      {{"--check", "-", "tidy"}, "BAD.MDF", 2, "", bad_lines("-")},
  };
  const std::string bad_before = dir.Read("BAD.MDF");
  for (const Case& c : cases) {
    const ProcessResult result = RunZormel(c.arguments, {.standard_input = c.input});
    const std::string what = ::testing::PrintToString(c.arguments) + " < " + c.input;
    EXPECT_EQ(result.exit_code, c.exit_code) << what;
    EXPECT_EQ(result.out, c.out) << what;
    EXPECT_EQ(result.err, c.err) << what;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << what;
    for (const char* name : {"TIDY.###", "UNTIDY.###", "BAD.###", "BAD.WRK", "UNTIDY.WRK"}) {
      EXPECT_FALSE(dir.Exists(name)) << what << ": " << name;
    }
  }
  EXPECT_EQ(dir.Read("BAD.MDF"), bad_before);
}

// A large file is judged in pieces on helpers where the processors allow them, on one processor
// line by line, and where a helper's usual stack finds no room its pieces are cut without one:
// the same verdict and the same words every way.
TEST(Check, ALargeFileIsJudgedAlikeOnEveryNumberOfProcessors) {
  if (AllowedProcessors() < 4) GTEST_SKIP() << "fewer than four processors: no helpers";
  const TempDir dir;
  // No file of the test or of its runs grows beyond a few of its inputs.
  const FileSizeLimit limit(64 << 20);
  dir.Write("TIDY.MDF", GeneratedMenu(3, 270000, false));
  ASSERT_EQ(RunZormel({"tidy"}).exit_code, 0);
  const std::string tidy = dir.Read("TIDY.MDF");
  dir.Write("NUL.MDF", tidy.substr(0, tidy.size() - 1000) + std::string(1, '\0') +
                           tidy.substr(tidy.size() - 1000));
  dir.Write("ODD.MDF", GeneratedMenu(4, 270000, true));
  struct Case {
    const char* name;
    int exit_code;
  };
  for (const Case& c : {Case{"TIDY.MDF", 0}, Case{"NUL.MDF", 1}, Case{"ODD.MDF", 2}}) {
    struct stat status {};
    ASSERT_EQ(::stat(c.name, &status), 0);
    ASSERT_GE(rewrite::pieces::PlanFor(status).threads, 3U) << c.name;
    const ProcessResult all = RunZormel({"--check", c.name});
    EXPECT_EQ(all.exit_code, c.exit_code) << c.name << ": " << all.err;
    {
      const ProcessorAffinity one(1);
      const ProcessResult alone = RunZormel({"--check", c.name});
      EXPECT_EQ(alone.exit_code, all.exit_code) << c.name;
      EXPECT_EQ(alone.out, all.out) << c.name;
      EXPECT_EQ(alone.err, all.err) << c.name;
    }
#ifndef __SANITIZE_ADDRESS__
    const std::string limited =
        WithoutRoomForAThread(64 * kMiB) + ZORMEL_BINARY " --check " + c.name + " > OUT 2> ERR";
    const int status_limited = std::system(limited.c_str());
    ASSERT_TRUE(WIFEXITED(status_limited)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status_limited), all.exit_code) << c.name;
    EXPECT_EQ(dir.Read("OUT"), all.out) << c.name;
    EXPECT_EQ(dir.Read("ERR"), all.err) << c.name;
#endif
  }
}

}  // namespace
}  // namespace zormel::testing
