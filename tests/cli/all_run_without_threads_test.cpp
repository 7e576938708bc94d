// An All run whose helper threads cannot start syncs each work file at once; every file turns
// out as in a run with its files prepared ahead and their syncs in flight.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/process_limits.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

#ifndef __SANITIZE_ADDRESS__

const std::string kMenu = "%Main\n*One\n*Three\n";

struct AllRun {
  int exit_code = -1;
  std::map<std::string, std::string> files;
};

// `zormel --all` in a fresh directory of menu files, among them a failing one and a hard link,
// behind the limits given.
AllRun RunAllIn(const std::string& limits) {
  const TempDir dir;
  for (int i = 1; i <= 12; ++i) dir.Write("M" + std::to_string(i) + ".MDF", kMenu);
  dir.Write("M5.MDF", "%" + std::string(80, 'T') + "\r\n");
  std::filesystem::remove(dir.path() / "M9.MDF");
  std::filesystem::create_hard_link(dir.path() / "M3.MDF", dir.path() / "M9.MDF");
  const int status = std::system((limits + ZORMEL_BINARY " --all > out.txt 2>&1").c_str());
  AllRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    run.files[name] = dir.Read(name);
  }
  return run;
}

TEST(AllRunWithoutThreads, TurnsOutAsWithThem) {
  const AllRun with_threads = RunAllIn(Limited(0, 16 * kMiB));
  const AllRun without = RunAllIn(WithoutRoomForAThread(16 * kMiB));
  // The failing file is reported and passed over.
  EXPECT_EQ(with_threads.exit_code, 1) << with_threads.files.at("out.txt");
  EXPECT_EQ(without.exit_code, with_threads.exit_code) << without.files.at("out.txt");
  EXPECT_EQ(without.files, with_threads.files);
  EXPECT_EQ(with_threads.files.count("M5.WRK"), 0U);
  EXPECT_EQ(with_threads.files.count("M12.###"), 1U);
}

#endif

}  // namespace
}  // namespace zormel::testing
