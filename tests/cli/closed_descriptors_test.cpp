// zormel started with standard descriptors closed, as `zormel M 2>&- <&-` starts it: no file it
// opens may take their place and receive what it says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/started_zormel.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

struct ClosedDescriptors {
  std::string name;
  bool input, output, error;
};

const ClosedDescriptors kClosedSets[] = {
    {"error", false, false, true},
    {"input and error", true, false, true},
    {"output and error", false, true, true},
    {"all three", true, true, true},
};

// A run of the built program in the current directory with those descriptors closed and the
// others on /dev/null; its exit code.
int RunWithClosed(const ClosedDescriptors& closed, const std::string& argument) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const auto given = [null](bool is_closed) {
    return is_closed ? StandardDescriptors::kClosed : null;
  };
  StartedZormel run(
      {argument},
      {.input = given(closed.input), .output = given(closed.output), .error = given(closed.error)});
  ::close(null);
  return run.Wait();
}

TEST(ClosedDescriptors, TheReportOfAFailedRewriteLandsInNoFileOfTheRun) {
  const std::string menu = "%" + std::string(71, 'T') + "\r\n*One\r\n";
  for (const ClosedDescriptors& closed : kClosedSets) {
    const TempDir dir;
    dir.Write("M.MDF", menu);
    EXPECT_EQ(RunWithClosed(closed, "m"), 1) << closed.name;
    EXPECT_EQ(dir.Read("M.MDF"), menu) << closed.name;
    EXPECT_FALSE(dir.Exists("M.###")) << closed.name;
    // The rewrite fails on its first line, before anything of it is written.
    if (dir.Exists("M.WRK")) {
      EXPECT_EQ(dir.Read("M.WRK"), "") << closed.name;
    }
  }
}

TEST(ClosedDescriptors, ARewriteWorksWithAllThreeClosed) {
  const TempDir dir;
  dir.Write("M.MDF", "%Main\n*One\n");
  EXPECT_EQ(RunWithClosed(kClosedSets[3], "m"), 0);
  EXPECT_EQ(dir.Read("M.MDF"),
            "%" + std::string(33, ' ') + "Main" + std::string(33, ' ') + "\r\n* One \r\n");
  EXPECT_EQ(dir.Read("M.###"), "%Main\n*One\n");
  EXPECT_FALSE(dir.Exists("M.WRK"));
}

}  // namespace
}  // namespace zormel::testing
