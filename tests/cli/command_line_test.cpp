// The built program, run the way a shell runs it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_size_limit.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

// /dev/full opens like any file but refuses every write with ENOSPC, so a run passes only if it
// notices that its output was lost.
TEST(CommandLine, HelpAndVersionFitIn80ColumnsAndFailOnAFullStandardOutput) {
  const TempDir dir;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--help", "menu"}, {"--version"}}) {
    const ProcessResult shown = RunZormel(arguments);
    EXPECT_EQ(shown.exit_code, 0) << arguments[0];
    EXPECT_EQ(shown.err, "") << arguments[0];
    std::istringstream lines(shown.out);
    // At most 79 characters, which leaves the last column of an 80-column screen free.
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    const ProcessResult refused = RunZormel(arguments, {.standard_output = "/dev/full"});
    EXPECT_EQ(refused.exit_code, 1) << arguments[0];
    EXPECT_EQ(refused.err, "zormel: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
  }
  EXPECT_EQ(RunZormel({"--version"}).out, "zormel " ZORMEL_VERSION "\n");
  EXPECT_NE(RunZormel({"--help"}).out.find("  -c, --check"), std::string::npos);
  // --help menu names a file that is not there: help wins over the name, and nothing is created
  // for it.
  EXPECT_FALSE(dir.Exists("MENU.MDF"));
}

TEST(CommandLine, SuccessIsSilentAndFailuresAreTheDosLineAndOneInPlainWords) {
  const TempDir dir;
  dir.Write("menu.mdf", "%Menu\r\n*One\r\n");
  const ProcessResult done = RunZormel({"menu"});
  EXPECT_EQ(done.exit_code, 0);
  EXPECT_EQ(done.out + done.err, "");
  EXPECT_TRUE(dir.Exists("menu.###"));

  const ProcessResult missing = RunZormel({"nosuch"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, " <Error>  Cannot find NOSUCH.MDF\nzormel: NOSUCH.MDF: no such file\n");

  // One character over the limit of 50.
  dir.Write("long.mdf", "?" + std::string(51, 'e') + "\r\n");
  const ProcessResult report = RunZormel({"long"});
  EXPECT_EQ(report.exit_code, 1);
  // The second line names the menu line at fault, 1; the 32767 of the DOS line is not its number.
  EXPECT_EQ(report.err,
            "Error  5  Occurred @ Line  32767 \n"
            "zormel: long.mdf: line 1: an explanation longer than 50 characters (51)\n");
}

TEST(CommandLine, TheFatalReportGoesToRedirectedOutputWithoutWaiting) {
  const TempDir dir;
  dir.Write("MENU.MDF", "plain\r\n");
  // A directory in the backup's place lets the rewrite finish and fails the step that keeps the
  // old file, so the new text stays in MENU.WRK.
  std::filesystem::create_directory("MENU.###");
  const ProcessResult fatal = RunZormel({"menu"});
  EXPECT_EQ(fatal.exit_code, 1);
  EXPECT_EQ(fatal.out,
            "\r\nFile already exists in line 16000 of module ZORMEL   at address 3E80:003A\r\n");
  EXPECT_EQ(fatal.err,
            "zormel: MENU.MDF: not replaced: MENU.###: Is a directory; the rewritten text is in "
            "MENU.WRK\n");
}

TEST(CommandLine, AWriteOverTheFileSizeLimitIsReportedAsAFullDisk) {
  const TempDir dir;
  std::string menu;
  // Each line is 11 + 90 + 2 = 103 bytes, so the text is 10300 bytes, well over the limit of 4096.
  for (int line = 0; line < 100; ++line) menu += "plain line " + std::string(90, 'x') + "\r\n";
  dir.Write("MENU.MDF", menu);
  // Outside the block, so the limit is lifted before the checks run.
  ProcessResult result;
  {
    // Less than the work file needs; its one buffer goes out when it is closed.
    const FileSizeLimit limit(4096);
    result = RunZormel({"menu"});
  }
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Error  61  Occurred @ Line  140 \nzormel: MENU.WRK: " +
                            std::string(std::strerror(EFBIG)) + "\n");
  EXPECT_EQ(dir.Read("MENU.MDF"), menu);
  EXPECT_FALSE(dir.Exists("MENU.###"));
  // The write is cut at the limit: the first 4096 bytes fit, and what is left over fails with
  // EFBIG.
  EXPECT_EQ(std::filesystem::file_size("MENU.WRK"), 4096u);
}

}  // namespace
}  // namespace zormel::testing
