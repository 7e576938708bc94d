#include "files/writers_watch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "files/unique_fd.hpp"
#include "support/leases.hpp"
#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

UniqueFd Open(const char* name, int flags) {
  return UniqueFd(::openat(AT_FDCWD, name, flags | O_CLOEXEC));
}

TEST(WritersWatch, SeesAFileHeldOpenForWritingOrOpenedSoWhileItWatches) {
  const testing::TempDir dir;
  dir.Write("FILE", "text");
  if (!testing::LeasesGiven("FILE")) GTEST_SKIP() << "no leases on this file system for this user";
  struct Case {
    const char* what;
    // Opens the file the way another program would, before the watch begins.
    std::function<UniqueFd()> before;
    // And while it watches: an open for writing that does not wait for the lease to go.
    bool opened_for_writing_while_watched;
    bool writer_seen;
  };
  const Case cases[] = {
      {"nobody else has it open", [] { return UniqueFd(); }, false, false},
      {"open for reading", [] { return Open("FILE", O_RDONLY); }, false, false},
      {"open for writing", [] { return Open("FILE", O_WRONLY); }, false, true},
      {"open to be emptied", [] { return Open("FILE", O_WRONLY | O_TRUNC); }, false, true},
      {"opened for writing while watched", [] { return UniqueFd(); }, true, true},
  };
  for (const Case& c : cases) {
    const UniqueFd other = c.before();
    const WritersWatch watch({AT_FDCWD, "FILE"});
    std::optional<UniqueFd> later;
    if (c.opened_for_writing_while_watched) {
      later.emplace(Open("FILE", O_WRONLY | O_NONBLOCK));
      // The open breaks the lease and gives way to it.
      EXPECT_LT(later->get(), 0) << c.what;
      EXPECT_EQ(errno, EWOULDBLOCK) << c.what;
    }
    EXPECT_EQ(watch.SawWriter(), c.writer_seen) << c.what;
  }
}

TEST(WritersWatch, AFileThatCannotBeOpenedShowsNothing) {
  const testing::TempDir dir;
  EXPECT_FALSE(WritersWatch({AT_FDCWD, "MISSING"}).SawWriter());
}

}  // namespace
}  // namespace zormel::files
