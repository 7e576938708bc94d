// The built program on a FAT file system, where DOS menus live: no hard links, no rename flags,
// no permission bits of its own; fusefat makes all of a volume read-only with umask=0222.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/case_name.hpp"
#include "support/fat_mount.hpp"
#include "support/file_size_limit.hpp"
#include "support/run_binary.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace zormel::testing {
namespace {

const std::filesystem::path kSourceDirectory =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// The rewrite as tests/support/rewrite.awk makes it, written apart from the program.
std::string RewrittenByAwk(const std::string& text, const std::filesystem::path& scratch) {
  const std::filesystem::path source = scratch / "awk-source.mdf";
  WriteFile(source, text);
  const std::string command = "LC_ALL=C awk -f '" +
                              (kSourceDirectory / "tests" / "support" / "rewrite.awk").string() +
                              "' '" + source.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> awk(popen(command.c_str(), "r"), pclose);
  if (!awk) throw std::runtime_error("cannot start awk");
  std::string rewritten;
  char chunk[4096];
  for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, awk.get())) > 0;) {
    rewritten.append(chunk, count);
  }
  if (pclose(awk.release()) != 0) throw std::runtime_error("failed: " + command);
  return rewritten;
}

enum class Content {
  kOffice,  // examples/OFFICE.MDF
  kOfficeRewritten,
  kHome,
  kHomeRewritten,
  kOldBackup,
  kLongMenu,         // OFFICE.MDF over and over, so that its rewrite fills a floppy
  kAnythingIfThere,  // only in the files after a run: may be there, with any bytes
};

// Each text made once, the rewrites by awk.
const std::string& TextOf(Content content, const std::filesystem::path& scratch) {
  static std::map<Content, std::string> texts;
  if (const auto known = texts.find(content); known != texts.end()) return known->second;
  std::string text;
  switch (content) {
    case Content::kOffice:
      text = ReadFile(kSourceDirectory / "examples" / "OFFICE.MDF");
      break;
    case Content::kOfficeRewritten:
      text = RewrittenByAwk(TextOf(Content::kOffice, scratch), scratch);
      break;
    case Content::kHome:
      text = "%At home\r\n?Letters and games\r\n*Letters\r\nWP\r\n*Chess\r\nCHESS\r\n";
      break;
    case Content::kHomeRewritten:
      text = RewrittenByAwk(TextOf(Content::kHome, scratch), scratch);
      break;
    case Content::kOldBackup:
      text = "%Old backup\r\n*kept as it was\r\n";
      break;
    case Content::kLongMenu:
      while (text.size() < std::size_t{900} * 1024) text += TextOf(Content::kOffice, scratch);
      break;
    case Content::kAnythingIfThere:
      break;
  }
  return texts[content] = text;
}

struct Entry {
  std::string name;
  Content content;
};

struct Case {
  std::string name;
  unsigned kib;  // the size of the file system
  std::string mount_options;
  std::vector<Entry> before;
  std::vector<std::string> arguments;
  int exit_code;
  std::string out;           // all of standard output
  std::string err_start;     // how standard error starts; empty: nothing on it
  std::vector<Entry> after;  // every file in the directory after the run
};

// A failing case is named, not dumped byte by byte.
void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

constexpr unsigned kDisk = 8192;
constexpr unsigned kFloppy = 1440;
const std::string kFatalFileExists =
    "\r\nFile already exists in line 16000 of module ZORMEL   at address 3E80:003A\r\n";

const Case kCases[] = {
    {"FirstRewrite",
     kDisk,
     "",
     {{"OFFICE.MDF", Content::kOffice}},
     {"office"},
     0,
     "",
     "",
     {{"OFFICE.MDF", Content::kOfficeRewritten}, {"OFFICE.###", Content::kOffice}}},
    {"LaterRewrite",
     kDisk,
     "",
     {{"OFFICE.MDF", Content::kOffice}, {"OFFICE.###", Content::kOldBackup}},
     {"office"},
     0,
     "",
     "",
     {{"OFFICE.MDF", Content::kOfficeRewritten}, {"OFFICE.###", Content::kOldBackup}}},
    {"AWorkFileLeftByAFailedRunMakesNoDifference",
     kDisk,
     "",
     {{"OFFICE.MDF", Content::kOffice}, {"OFFICE.WRK", Content::kHome}},
     {"office"},
     0,
     "",
     "",
     {{"OFFICE.MDF", Content::kOfficeRewritten}, {"OFFICE.###", Content::kOffice}}},
    {"AllRun",
     kDisk,
     "",
     {{"OFFICE.MDF", Content::kOffice}, {"HOME.MDF", Content::kHome}},
     {"--all"},
     0,
     "",
     "",
     {{"OFFICE.MDF", Content::kOfficeRewritten},
      {"OFFICE.###", Content::kOffice},
      {"HOME.MDF", Content::kHomeRewritten},
      {"HOME.###", Content::kHome}}},
    // DOS renames a read-only file, so its first rewrite goes through...
    {"ReadOnlyFirstRewrite",
     kDisk,
     "umask=0222",
     {{"OFFICE.MDF", Content::kOffice}},
     {"office"},
     0,
     "",
     "",
     {{"OFFICE.MDF", Content::kOfficeRewritten}, {"OFFICE.###", Content::kOffice}}},
    // ...but does not delete one: with a backup there the run stops, nothing replaced.
    {"ReadOnlyWithABackup",
     kDisk,
     "umask=0222",
     {{"OFFICE.MDF", Content::kOffice}, {"OFFICE.###", Content::kOldBackup}},
     {"office"},
     1,
     kFatalFileExists,
     "zormel: OFFICE.MDF: not replaced: read-only",
     {{"OFFICE.MDF", Content::kOffice},
      {"OFFICE.###", Content::kOldBackup},
      {"OFFICE.WRK", Content::kOfficeRewritten}}},
    // fusefat answers a full disk with EPERM, not ENOSPC, so the report is error 75, not 61;
    // the number is fusefat's, what must hold is that nothing is lost.
    {"FullFloppy",
     kFloppy,
     "",
     {{"OFFICE.MDF", Content::kLongMenu}},
     {"office"},
     1,
     "",
     "Error  ",
     {{"OFFICE.MDF", Content::kLongMenu}, {"OFFICE.WRK", Content::kAnythingIfThere}}},
};

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

std::optional<timespec> ModificationTime(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  return status.st_mtim;
}

class FatFileSystem : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string unavailable = FatMount::Unavailable();
    if (unavailable.empty()) {
      try {
        fat_.emplace(scratch_.path() / "fat.img", scratch_.path() / "fat", GetParam().kib,
                     GetParam().mount_options);
      } catch (const std::exception& error) {
        unavailable = error.what();
      }
    }
    // In CI a missing FAT file system is a failure, never a quiet pass.
    if (!unavailable.empty()) {
      if (InCi()) FAIL() << "no FAT file system to test on: " << unavailable;
      GTEST_SKIP() << "no FAT file system to test on: " << unavailable;
    }
  }

  const TempDir scratch_;
  std::optional<FatMount> fat_;
};

TEST_P(FatFileSystem, RewritesAsOnAnyOtherDisk) {
  const Case& row = GetParam();
  const std::filesystem::path& dir = fat_->path();
  const ScopedEnvironment no_interpreter("COMSPEC", nullptr);
  std::map<Content, timespec> dates_before;
  for (const Entry& entry : row.before) {
    WriteFile(dir / entry.name, TextOf(entry.content, scratch_.path()));
    dates_before[entry.content] = *ModificationTime(dir / entry.name);
  }

  ProcessResult result;
  {
    const FileSizeLimit limit(std::uintmax_t{16} << 20);
    result = RunZormel(row.arguments);
  }
  EXPECT_EQ(result.exit_code, row.exit_code);
  EXPECT_EQ(result.out, row.out);
  if (row.err_start.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.err.substr(0, row.err_start.size()), row.err_start) << result.err;
  }

  std::set<std::string> left;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    left.insert(file.path().filename().string());
  }
  for (const Entry& entry : row.after) {
    const bool there = left.erase(entry.name) > 0;
    if (entry.content == Content::kAnythingIfThere) continue;
    if (!there) {
      ADD_FAILURE() << entry.name << " is missing";
    } else if (ReadFile(dir / entry.name) != TextOf(entry.content, scratch_.path())) {
      ADD_FAILURE() << entry.name << " holds other bytes";
    } else if (const auto before = dates_before.find(entry.content); before != dates_before.end()) {
      // A text that was there before is that very file still, kept or renamed: its date too.
      const timespec after = *ModificationTime(dir / entry.name);
      EXPECT_TRUE(after.tv_sec == before->second.tv_sec && after.tv_nsec == before->second.tv_nsec)
          << entry.name << " has a new date";
    }
  }
  std::string rest;
  for (const std::string& name : left) rest += " " + name;
  EXPECT_EQ(rest, "") << "left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, FatFileSystem, ::testing::ValuesIn(kCases), CaseName());

}  // namespace
}  // namespace zormel::testing
