// Runs of the built program beside another that holds the directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "support/run_binary.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

// Tests what a run does when the directory's lock is already taken: a rewrite waits and then goes
// on or gives up with error 70, while --check and --diff finish regardless. Each test sets up a
// directory, takes the lock through HeldDirectory in the test process and then starts the program
// as a process of its own, so the expected messages name the test's own process id as the holder.
// The files are compared afterwards to show whether a rewrite took place.
constexpr std::string_view kMenu = "%Menu\r\n";
const std::string kRewritten = "%" + std::string(33, ' ') + "Menu" + std::string(33, ' ') + "\r\n";

// What another run of the program holds while it works: the directory's lock.
class HeldDirectory {
 public:
  // O_CLOEXEC keeps the started programs from inheriting the descriptor, which would hold the lock
  // beyond Leave(). LOCK_NB makes a lock already taken fail the test at once instead of hanging
  // it.
  explicit HeldDirectory(const std::filesystem::path& directory)
      : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldDirectory() { Leave(); }
  // Closing the only descriptor releases the lock. The -1 makes a second call, from the
  // destructor, do nothing.
  void Leave() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(DirectoryLock, ARunWaitsSilentlyForTheOtherAndThenRewrites) {
  const TempDir dir;
  dir.Write("MENU.MDF", std::string(kMenu));
  HeldDirectory other(dir.path());
  std::atomic<bool> untouched_while_held = false;
  // RunZormel blocks this thread until the run ends, so another one has to release the lock, well
  // within the ten seconds a run waits.
  std::thread leaving([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Looked at before Leave(): afterwards the waiting run may rewrite at any moment.
    untouched_while_held = dir.Read("MENU.MDF") == kMenu && !dir.Exists("MENU.WRK");
    other.Leave();
  });
  const ProcessResult run = RunZormel({"menu"});
  leaving.join();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_TRUE(untouched_while_held);
  EXPECT_EQ(dir.Read("MENU.MDF"), kRewritten);
  EXPECT_EQ(dir.Read("MENU.###"), kMenu);
}

// Past its patience a run gives up where it stood, before it read or wrote anything; the looks,
// which write nothing beside the menu file, never wait.
TEST(DirectoryLock, ARunGivesUpWithError70AfterTenSecondsAndTheLooksNeverWait) {
  const TempDir dir;
  dir.Write("MENU.MDF", std::string(kMenu));
  HeldDirectory other(dir.path());
  const std::string holder = "another zormel (process " + std::to_string(::getpid()) +
                             ") is working in this directory; gave up after 10 seconds\n";
  // Both runs wait out their ten seconds side by side, and the looks below run meanwhile.
  auto named = std::async(std::launch::async, [] { return RunZormel({"menu"}); });
  auto all = std::async(std::launch::async, [] { return RunZormel({"--all"}); });

  const ProcessResult check = RunZormel({"--check", "menu"});
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_EQ(check.out, "MENU.MDF\n");
  const ProcessResult diff = RunZormel({"--diff", "menu"});
  EXPECT_EQ(diff.exit_code, 1);
  EXPECT_NE(diff.out.find("+" + kRewritten), std::string::npos);

  const ProcessResult named_run = named.get();
  EXPECT_EQ(named_run.exit_code, 1);
  EXPECT_EQ(named_run.err, "Error  70  Occurred @ Line  95 \nzormel: MENU.MDF: " + holder);
  const ProcessResult all_run = all.get();
  EXPECT_EQ(all_run.exit_code, 1);
  EXPECT_EQ(all_run.err, "Error  70  Occurred @ Line  60 \nzormel: PELTOX.WRK: " + holder);
  EXPECT_EQ(dir.Read("MENU.MDF"), kMenu);
  EXPECT_FALSE(dir.Exists("MENU.###"));
  EXPECT_FALSE(dir.Exists("PELTOX.WRK"));
}

// The interpreter writes the work list into the directory: it is not started while another run
// works there.
TEST(DirectoryLock, TheInterpreterIsNotStartedWhileAnotherRunHoldsTheDirectory) {
  const TempDir dir;
  dir.Write("MENU.MDF", std::string(kMenu));
  dir.Write("interpreter", "#!/bin/sh\ntouch started\n");
  std::filesystem::permissions("interpreter", std::filesystem::perms::owner_all);
  const ScopedEnvironment comspec("COMSPEC", (dir.path() / "interpreter").c_str());
  HeldDirectory other(dir.path());
  const ProcessResult all_run = RunZormel({"--all"});
  EXPECT_EQ(all_run.exit_code, 1);
  EXPECT_EQ(all_run.err,
            "Error  70  Occurred @ Line  50 \nzormel: PELTOX.WRK: another zormel (process " +
                std::to_string(::getpid()) +
                ") is working in this directory; gave up after 10 seconds\n");
  // The script's only act is to create this file, so its absence shows that the script never ran.
  EXPECT_FALSE(dir.Exists("started"));
  EXPECT_EQ(dir.Read("MENU.MDF"), kMenu);
}

}  // namespace
}  // namespace zormel::testing
