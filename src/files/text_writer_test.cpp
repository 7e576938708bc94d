#include "files/text_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "dos/failure.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace zormel::files {
namespace {

using dos::ErrorNumber;
using dos::Failure;

// Has a write over the file-size limit fail with EFBIG instead of ending the process, for the
// length of a test.
class WritesOverTheLimitFail {
 public:
  WritesOverTheLimitFail() : previous_handler_(std::signal(SIGXFSZ, SIG_IGN)) {}
  ~WritesOverTheLimitFail() { std::signal(SIGXFSZ, previous_handler_); }
  WritesOverTheLimitFail(const WritesOverTheLimitFail&) = delete;
  WritesOverTheLimitFail& operator=(const WritesOverTheLimitFail&) = delete;

 private:
  void (*previous_handler_)(int);
};

UniqueFd NewFile(const char* name) {
  return UniqueFd(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

// Line `i` of a large text: lengths from 0 to 96, so that lines end at every offset of the
// buffers and some cross their ends.
std::string LineNumber(int i) {
  return std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
}

constexpr std::size_t kLargeText = std::size_t{10} * 1024 * 1024;
constexpr rlim_t kLimitOfTheseTests = rlim_t{16} * 1024 * 1024;

// Lines written as parts and lines made in the buffer, over many buffers and several steps of
// the write-back: the file holds exactly those lines.
TEST(TextWriter, ALargeTextReachesTheFileWhole) {
  const testing::TempDir dir;
  const testing::FileSizeLimit limit(kLimitOfTheseTests);
  TextWriter writer(NewFile("LARGE.WRK"));
  std::string expected;
  for (int i = 0; expected.size() < kLargeText; ++i) {
    const std::string line = LineNumber(i);
    if (i % 2 == 0) {
      writer.WriteTextLine({line.substr(0, line.size() / 2), line.substr(line.size() / 2)});
    } else {
      writer.WriteLine(line.size(), [&](char* out) {
        // Fills its slack too, which must not reach the file.
        std::memset(out, '!', line.size() + kLineSlack);
        line.copy(out, line.size());
      });
    }
    expected += line + "\r\n";
  }
  writer.Close();
  EXPECT_FALSE(writer.is_open());
  EXPECT_TRUE(dir.Read("LARGE.WRK") == expected) << "the file differs from the lines written";
}

// A write that fails after the write-back has started fails in the line that wrote it, not at
// the close, and leaves the file with what reached it; the helper is stopped, nothing hangs.
TEST(TextWriter, AFailedWriteFailsInTheLineThatMadeIt) {
  const testing::TempDir dir;
  const rlim_t room = rlim_t{5} * 1024 * 1024 + 1000;
  const WritesOverTheLimitFail no_signal;
  const testing::FileSizeLimit limit(room);
  TextWriter writer(NewFile("LIMITED.WRK"));
  const std::string line(98, 'x');
  std::size_t written = 0;
  try {
    for (;; written += line.size() + 2) writer.WriteTextLine({line});
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kDiskFull);
  }
  EXPECT_FALSE(writer.is_open());
  // The line that failed is the one that filled the last buffer that fitted.
  EXPECT_EQ(written / kWriteBufferSize, room / kWriteBufferSize);
  EXPECT_EQ(dir.Read("LIMITED.WRK").size(), room);
}

}  // namespace
}  // namespace zormel::files
