// --check, --diff and the filter ended by a signal while they work, run as a shell runs them:
// the private directory under TMPDIR, which holds a copy of the menu text, goes with them, and
// --check, which makes none, leaves nothing there either.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/case_name.hpp"
#include "support/file_size_limit.hpp"
#include "support/scoped_environment.hpp"
#include "support/started_zormel.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

// Big enough that every look is still at work when the test has seen its first file.
constexpr std::size_t kBigMenuBytes = std::size_t{64} << 20;

struct Look {
  std::string name;
  std::vector<std::string> arguments;
  bool from_standard_input;
  // Whether it works in a private directory, whose first file shows it at work; a look without
  // one is at work while it holds the menu file open.
  bool in_private_directory;
};

struct SignalCase {
  std::string name;
  Look look;
  int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

std::vector<SignalCase> SignalCases() {
  const Look looks[] = {{"Check", {"--check", "big"}, false, false},
                        {"Diff", {"--diff", "big"}, false, true},
                        {"Filter", {"-"}, true, true}};
  const std::pair<const char*, int> signals[] = {
      {"Int", SIGINT}, {"Term", SIGTERM}, {"Hup", SIGHUP}, {"Pipe", SIGPIPE}};
  std::vector<SignalCase> cases;
  for (const Look& look : looks) {
    for (const auto& [name, signal_number] : signals) {
      cases.push_back({look.name + name, look, signal_number});
    }
  }
  return cases;
}

// Every look reads all of it, while a rewrite changes its first line only, so that a diff is
// short to make.
void WriteBigMenuFile(const TempDir& dir) {
  const std::string line = "plain line of a big menu file, which a rewrite leaves as it is\r\n";
  std::string text = "%Big\n";
  text.reserve(kBigMenuBytes + line.size());
  while (text.size() < kBigMenuBytes) text += line;
  dir.Write("BIG.MDF", text);
}

// Whether a private directory under `tmp` holds a file yet: the copy of standard input or the
// work file.
bool HoldsAFile(const std::filesystem::path& tmp) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(tmp, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_regular_file(error)) return true;
  }
  return false;
}

int OpenOrFail(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path.string());
  return fd;
}

class LookSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(LookSignals, LeaveNothingBehindAndEndTheRunByTheSignal) {
  const SignalCase& c = GetParam();
  const TempDir dir;
  const FileSizeLimit limit(4 * kBigMenuBytes);
  WriteBigMenuFile(dir);
  const std::filesystem::path tmp = dir.path() / "tmp";
  std::filesystem::create_directory(tmp);
  const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());

  const int input = OpenOrFail(c.look.from_standard_input ? "BIG.MDF" : "/dev/null", O_RDONLY);
  const int error = OpenOrFail("/dev/null", O_WRONLY);
  // SIGPIPE comes from the look's first write to a pipe that nobody reads; the others are sent
  // while it works.
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  ::close(pipe_ends[0]);
  const int output = c.signal_number == SIGPIPE ? pipe_ends[1] : error;
  StartedZormel run(c.look.arguments, {.input = input, .output = output, .error = error});
  for (const int fd : {input, error, pipe_ends[1]}) ::close(fd);

  if (c.signal_number != SIGPIPE) {
    const auto at_work = [&] {
      return c.look.in_private_directory ? HoldsAFile(tmp) : run.HoldsOpen(dir.path() / "BIG.MDF");
    };
    while (run.Running() && !at_work()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(run.Running()) << "ended before the signal: the menu file is too small";
    run.Signal(c.signal_number);
  }
  EXPECT_EQ(run.Wait(), 128 + c.signal_number);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

INSTANTIATE_TEST_SUITE_P(EveryLookAndSignal, LookSignals, ::testing::ValuesIn(SignalCases()),
                         CaseName());

}  // namespace
}  // namespace zormel::testing
