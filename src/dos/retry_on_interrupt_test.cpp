#include "dos/retry_on_interrupt.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace zormel::dos {
namespace {

// A signal cannot be made to land inside a given system call on demand, so the calls here play
// out the failures a real one reports, one per attempt.
TEST(RetryOnInterrupt, CallsAgainOnlyWhileInterrupted) {
  struct Attempt {
    int result, error;
  };
  struct Case {
    const char* what;
    std::vector<Attempt> attempts;
    int result, error, calls;
  };
  const Case cases[] = {
      {"success at once", {{5, 0}}, 5, 0, 1},
      {"success after two interruptions", {{-1, EINTR}, {-1, EINTR}, {0, 0}}, 0, 0, 3},
      {"another failure at once", {{-1, ENOSPC}}, -1, ENOSPC, 1},
      {"another failure after an interruption", {{-1, EINTR}, {-1, EIO}}, -1, EIO, 2},
  };
  for (const Case& c : cases) {
    int calls = 0;
    errno = 0;
    const int result = RetryOnInterrupt([&] {
      const Attempt& attempt = c.attempts.at(static_cast<std::size_t>(calls++));
      errno = attempt.error;
      return attempt.result;
    });
    EXPECT_EQ(result, c.result) << c.what;
    if (c.result == -1) {
      EXPECT_EQ(errno, c.error) << c.what;
    }
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace zormel::dos
