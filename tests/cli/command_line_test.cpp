// The built program, run the way a shell runs it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "support/file_size_limit.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

TEST(CommandLine, HelpAndVersionAreTheWholeTailAndEndWithZero) {
  const TempDir dir;
  const ProcessResult help = RunZormel({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: zormel [NAME]"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const ProcessResult version = RunZormel({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "zormel " ZORMEL_VERSION "\n");
  // Not alone, it is part of a file name like any other word.
  const ProcessResult mixed = RunZormel({"--help", "menu"});
  EXPECT_EQ(mixed.err, " <Error>  Cannot find --HELP MENU.MDF\n");
  EXPECT_EQ(mixed.exit_code, 1);
}

TEST(CommandLine, SuccessIsSilentAndFailuresAreOneLineWithExitCodeOne) {
  const TempDir dir;
  dir.Write("menu.mdf", "%Menu\r\n*One\r\n");
  const ProcessResult done = RunZormel({"menu"});
  EXPECT_EQ(done.exit_code, 0);
  EXPECT_EQ(done.out + done.err, "");
  EXPECT_TRUE(dir.Exists("menu.###"));

  const ProcessResult missing = RunZormel({"nosuch"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, " <Error>  Cannot find NOSUCH.MDF\n");

  dir.Write("long.mdf", "?" + std::string(51, 'e') + "\r\n");
  const ProcessResult report = RunZormel({"long"});
  EXPECT_EQ(report.exit_code, 1);
  EXPECT_EQ(report.err, "Error  5  Occurred @ Line  32767 \n");
}

TEST(CommandLine, TheFatalReportGoesToRedirectedOutputWithoutWaiting) {
  const TempDir dir;
  dir.Write("MENU.MDF", "plain\r\n");
  std::filesystem::create_directory("MENU.###");
  const ProcessResult fatal = RunZormel({"menu"});
  EXPECT_EQ(fatal.exit_code, 1);
  EXPECT_EQ(fatal.out,
            "\r\nFile already exists in line 16000 of module ZORMEL   at address 3E80:003A\r\n");
  EXPECT_EQ(fatal.err, "");
}

TEST(CommandLine, AWriteOverTheFileSizeLimitIsReportedAsAFullDisk) {
  const TempDir dir;
  std::string menu;
  for (int line = 0; line < 100; ++line) menu += "plain line " + std::string(90, 'x') + "\r\n";
  dir.Write("MENU.MDF", menu);
  ProcessResult result;
  {
    // Less than the work file needs; its one buffer goes out when it is closed.
    const FileSizeLimit limit(4096);
    result = RunZormel({"menu"});
  }
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Error  61  Occurred @ Line  140 \n");
  EXPECT_EQ(dir.Read("MENU.MDF"), menu);
  EXPECT_FALSE(dir.Exists("MENU.###"));
  EXPECT_EQ(std::filesystem::file_size("MENU.WRK"), 4096u);
}

}  // namespace
}  // namespace zormel::testing
