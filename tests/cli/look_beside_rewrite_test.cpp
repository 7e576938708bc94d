// --check and --diff while another program replaces the menu file: a look judges the very file
// its rewrite read, or says it could not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/file_size_limit.hpp"
#include "support/run_binary.hpp"
#include "support/scoped_environment.hpp"
#include "support/started_zormel.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

// Big enough that the look is still at work when the test has seen it so.
constexpr std::size_t kMenuBytes = std::size_t{32} << 20;

bool HoldsAFile(const std::filesystem::path& tmp) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(tmp, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_regular_file(error)) return true;
  }
  return false;
}

// A rewrite beside the look puts its new text in the menu file's place while the look works:
// then the look's own rewrite equals what stands at the name, and a look that found the file
// again by name would call it tidy.
TEST(LookBesideRewrite, AFileReplacedWhileItIsLookedAtCouldNotBeChecked) {
  const TempDir dir;
  const FileSizeLimit limit(8 * kMenuBytes);
  const std::string line = "plain line of a big menu file, which a rewrite leaves as it is\r\n";
  std::string text = "%Big\r\n";
  while (text.size() < kMenuBytes) text += line;
  dir.Write("BIG.MDF", text);
  const ProcessResult filtered = RunZormel({"-"}, {.standard_input = "BIG.MDF"});
  ASSERT_EQ(filtered.exit_code, 0);
  const std::filesystem::path tmp = dir.path() / "tmp";
  std::filesystem::create_directory(tmp);
  const ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());

  for (const char* look : {"--check", "--diff"}) {
    dir.Write("BIG.MDF", text);
    dir.Write("BIG.NEW", filtered.out);
    const int output = ::open("look.out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int error = ::open("look.err", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    StartedZormel run({look, "big"}, {.output = output, .error = error});
    ::close(output);
    ::close(error);
    // --diff writes its work file into a private directory; --check reads the menu file alone.
    const auto at_work = [&] {
      return look == std::string("--diff") ? HoldsAFile(tmp)
                                           : run.HoldsOpen(dir.path() / "BIG.MDF");
    };
    while (run.Running() && !at_work()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(run.Running()) << look << ": ended before the replace";
    ASSERT_EQ(std::rename("BIG.NEW", "BIG.MDF"), 0);
    EXPECT_EQ(run.Wait(), 2) << look;
    EXPECT_EQ(dir.Read("look.err"),
              "zormel: BIG.MDF: changed by another program while it was looked at; not checked\n")
        << look;
    EXPECT_EQ(dir.Read("look.out"), "") << look;
  }
}

}  // namespace
}  // namespace zormel::testing
