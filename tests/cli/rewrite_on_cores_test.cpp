// The built program on one processor, where it rewrites line by line, and on all it may use,
// where a large menu file is rewritten in pieces: the same outcome to the byte, failures included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "rewrite/pieces/piece_plan.hpp"
#include "support/file_size_limit.hpp"
#include "support/generated_menu.hpp"
#include "support/processor_affinity.hpp"
#include "support/run_binary.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

constexpr std::size_t kBuffer = 256 * 1024;

enum class Rewrite { kFirst, kLater, kStandardInput };

struct Case {
  std::string what;
  std::string text;
  Rewrite rewrite = Rewrite::kFirst;
  // The file-size limit of the run, as a full disk; 0 for none.
  std::size_t limit = 0;
  int exit_code = 0;
};

// What a run leaves: its outputs and every file in its directory and its TMPDIR.
struct Outcome {
  ProcessResult result;
  std::map<std::string, std::string> files;
  bool operator==(const Outcome& other) const {
    return result.exit_code == other.result.exit_code && result.out == other.result.out &&
           result.err == other.result.err && files == other.files;
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  out << "exit " << outcome.result.exit_code << ", " << outcome.result.out.size()
      << " bytes out, error output \"" << outcome.result.err << "\", files";
  for (const auto& [name, bytes] : outcome.files) out << " " << name << " (" << bytes.size() << ")";
  return out;
}

std::map<std::string, std::string> FilesUnder(const std::filesystem::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    const std::string name = std::filesystem::relative(entry.path(), top).string();
    std::ifstream in(entry.path(), std::ios::binary);
    files[name] = entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {})
                                          : std::string("(not a file)");
  }
  return files;
}

Outcome RunCase(const Case& c) {
  const TempDir dir;
  std::filesystem::create_directory("tmp");
  const ScopedEnvironment tmpdir("TMPDIR", (dir.path() / "tmp").c_str());
  dir.Write("MENU.MDF", c.text);
  if (c.rewrite == Rewrite::kLater) {
    EXPECT_EQ(RunZormel({"MENU"}).exit_code, 0) << c.what;
  }
  Outcome outcome;
  {
    const FileSizeLimit limit(c.limit == 0 ? RLIM_INFINITY : c.limit);
    outcome.result =
        c.rewrite == Rewrite::kStandardInput
            ? RunZormel({"-"}, {.standard_input = "MENU.MDF", .standard_output = "OUT"})
            : RunZormel({"MENU"});
  }
  // The private directory of a run from standard input has a name of its own every time.
  outcome.result.err =
      std::regex_replace(outcome.result.err, std::regex("zormel-[^/]+/"), "zormel-XXXXXX/");
  outcome.files = FilesUnder(dir.path());
  return outcome;
}

// The line start nearest behind `at`.
std::size_t LineStartFrom(const std::string& text, std::size_t at) {
  return text.find('\n', at) + 1;
}

std::string WithLineAt(std::string text, std::size_t at, const std::string& line) {
  return text.insert(LineStartFrom(text, at), line + "\r\n");
}

// The helpers a menu file of `text` is rewritten with.
std::size_t HelpersFor(const std::string& text) {
  const TempDir dir;
  dir.Write("MENU.MDF", text);
  struct stat status {};
  EXPECT_EQ(::stat("MENU.MDF", &status), 0);
  return rewrite::pieces::PlanFor(status).threads;
}

TEST(RewriteOnCores, OneProcessorAndAllGiveTheSameOutcome) {
  if (AllowedProcessors() < 4)
    GTEST_SKIP() << "fewer than four processors: every file is rewritten line by line";
  // About 6.5 MiB, so cut into some 52 pieces for three helpers; its "#" line is in its last
  // quarter.
  const std::string menu = GeneratedMenu(3, 270000, false);
  const std::string odd = GeneratedMenu(4, 270000, true);
  const std::string late = std::string(3 * kBuffer + 1000, '\0');
  const std::string too_long(32768, 'l');
  const Case cases[] = {
      {"a large menu", menu},
      {"a large menu again", menu, Rewrite::kLater},
      {"lone CRs and LFs, NULs, a title too long late", odd, Rewrite::kFirst, 0, 1},
      {"a Ctrl-Z in a later piece", WithLineAt(menu, late.size(), "\x1A junk"), Rewrite::kFirst},
      {"a title too long in a later piece",
       WithLineAt(menu, late.size(), "%" + std::string(71, 't')), Rewrite::kFirst, 0, 1},
      {"a line too long for pass 1 in a later piece", WithLineAt(menu, late.size(), too_long),
       Rewrite::kFirst, 0, 1},
      {"a line too long behind the # line", menu + too_long + "\r\n", Rewrite::kFirst, 0, 1},
      {"NULs across a later seam", WithLineAt(menu, late.size(), "*" + late + "x"),
       Rewrite::kLater},
      {"standard input", odd, Rewrite::kStandardInput, 0, 1},
      {"standard input, a Ctrl-Z late", WithLineAt(menu, late.size(), "\x1A"),
       Rewrite::kStandardInput},
  };
  for (const Case& c : cases) {
    ASSERT_GE(HelpersFor(c.text), 3U) << c.what;
    const Outcome all = RunCase(c);
    EXPECT_EQ(all.result.exit_code, c.exit_code) << c.what << ": " << all.result.err;
    const ProcessorAffinity one(1);
    EXPECT_EQ(RunCase(c), all) << c.what;
  }
}

// The disk fills up in a later piece, in copied and in formatted lines (which fail in the routine
// that formats them, and so at another DOS line), on a first and a later rewrite.
TEST(RewriteOnCores, AFullDiskInALaterPieceLeavesWhatItLeavesLineByLine) {
  if (AllowedProcessors() < 4)
    GTEST_SKIP() << "fewer than four processors: every file is rewritten line by line";
  const std::string menu = GeneratedMenu(5, 90000, false, 400);
  ASSERT_GE(HelpersFor(menu), 3U);
  std::map<std::string, int> lines_seen;
  for (const Rewrite rewrite : {Rewrite::kFirst, Rewrite::kLater}) {
    for (std::size_t at = 3 * kBuffer; at < 5 * kBuffer; at += 4097 * 29) {
      const Case c{"a full disk at " + std::to_string(at), menu, rewrite, at, 1};
      const Outcome all = RunCase(c);
      EXPECT_EQ(all.result.exit_code, 1) << c.what;
      ++lines_seen[all.result.err.substr(0, all.result.err.find('\n'))];
      const ProcessorAffinity one(1);
      EXPECT_EQ(RunCase(c), all) << c.what;
    }
  }
  // Both kinds of line were hit: two DOS lines of error 61.
  EXPECT_EQ(lines_seen.size(), 2U);
}

}  // namespace
}  // namespace zormel::testing
