#include "files/directory_locks.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

#include "dos/failure.hpp"
#include "files/channels.hpp"
#include "support/stem_names.hpp"
#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

using dos::Conflict;
using dos::ErrorNumber;
using dos::Failure;
using std::chrono::milliseconds;

// Another run of the program: a lock on the directory through a description of its own.
class OtherRun {
 public:
  explicit OtherRun(std::filesystem::path directory) : directory_(std::move(directory)) {
    EXPECT_TRUE(Enter()) << directory_;
  }
  bool Enter() {
    fd_.Reset(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0;
  }
  void Leave() { fd_.Reset(); }

 private:
  std::filesystem::path directory_;
  UniqueFd fd_;
};

// A handle on the directory, as DirectoryHandles opens one.
UniqueFd HandleOn(const std::filesystem::path& directory) {
  return UniqueFd(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::optional<Failure> FailureOfLock(DirectoryLocks& locks, const std::filesystem::path& dir) {
  const UniqueFd handle = HandleOn(dir);
  try {
    locks.Lock(handle.get());
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

TEST(DirectoryLocks, AHeldDirectoryFailsWith70NamingTheHolderOnceThePatienceIsOver) {
  const testing::TempDir dir;
  OtherRun other(dir.path());
  DirectoryLocks locks(milliseconds(50));
  const auto failure = FailureOfLock(locks, dir.path());
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->error_number(), ErrorNumber::kPermissionDenied);
  ASSERT_TRUE(failure->conflict().has_value());
  EXPECT_EQ(failure->conflict()->kind, Conflict::Kind::kDirectoryLocked);
  // The kernel's table names the process that holds the lock: this one, here.
  EXPECT_EQ(failure->conflict()->who, ::getpid());
}

TEST(DirectoryLocks, ARunWaitsForTheOtherToLeaveAndHoldsTheDirectoryUntilReleased) {
  const testing::TempDir dir;
  OtherRun other(dir.path());
  std::atomic<bool> left = false;
  std::thread leaving([&] {
    std::this_thread::sleep_for(milliseconds(100));
    left = true;
    other.Leave();
  });
  DirectoryLocks locks(std::chrono::seconds(30));
  const UniqueFd handle = HandleOn(dir.path());
  locks.Lock(handle.get());
  EXPECT_TRUE(left);
  leaving.join();

  // Held once, however often it is asked for; then free again.
  locks.Lock(HandleOn(dir.path()).get());
  locks.Lock(AT_FDCWD);
  EXPECT_FALSE(other.Enter());
  locks.ReleaseAll();
  EXPECT_TRUE(other.Enter());
}

// What is held already is told from the directory's identity alone; any other directory is
// locked in its own right, whichever is asked for first.
TEST(DirectoryLocks, EachDirectoryIsLockedBesideTheOnesHeldAlready) {
  const testing::TempDir dir;
  std::filesystem::create_directory("first");
  std::filesystem::create_directory("second");
  DirectoryLocks locks(milliseconds(10));
  for (const char* directory : {"first", "second", "first", "."}) {
    locks.Lock(HandleOn(dir.path() / directory).get());
  }
  auto other_run_enters = [](const char* directory) {
    const UniqueFd other(::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return ::flock(other.get(), LOCK_EX | LOCK_NB) == 0;
  };
  for (const char* directory : {"first", "second", "."}) {
    EXPECT_FALSE(other_run_enters(directory)) << directory;
  }
  locks.ReleaseAll();
  for (const char* directory : {"first", "second", "."}) {
    EXPECT_TRUE(other_run_enters(directory)) << directory;
  }
}

TEST(DirectoryLocks, ADirectoryThatCannotBeOpenedIsPassedOver) {
  const testing::TempDir dir;
  DirectoryLocks locks(milliseconds(10));
  EXPECT_FALSE(FailureOfLock(locks, dir.path() / "no such directory").has_value());
}

// A leader that is a link is replaced beside the file it points to: that directory is the one
// the run must hold.
TEST(DirectoryLocks, TheDirectoryOfALinkedMenuFileIsTheOneOfItsTarget) {
  const testing::TempDir dir;
  std::filesystem::create_directory("menus");
  dir.Write("menus/office.txt", "%Office\r\n");
  std::filesystem::create_symlink("menus/office.txt", "OFFICE.MDF");
  OtherRun other(dir.path() / "menus");
  DirectoryCalls calls;
  Channels channels(calls, milliseconds(20));
  const testing::StemNames followers{};
  channels.LockDirectoryFor("LOOSE.MDF");
  try {
    channels.LockDirectoryFor("OFFICE.MDF", &followers);
    ADD_FAILURE() << "the target's directory was not asked for";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kPermissionDenied);
  }
  // A name that leads nowhere locks nothing and says nothing: its open fails in its own way.
  channels.LockDirectoryFor("NOSUCH\\MENU.MDF", &followers);
}

}  // namespace
}  // namespace zormel::files
