#include "cli/review.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/blocks.hpp"
#include "cli/private_directory.hpp"
#include "cli/program_run.hpp"
#include "cli/unified_diff.hpp"
#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/file_identity.hpp"
#include "rewrite/textfile/name_resolver.hpp"
#include "rewrite/textfile/unique_fd.hpp"

namespace zormel::cli {
namespace {

using rewrite::textfile::UniqueFd;

constexpr std::string_view kStandardInput = "-";
// The copy of standard input; ".MDF", so that its work file is named from it as any other's.
constexpr std::string_view kInputCopyName = "INPUT.MDF";

UniqueFd OpenOrThrow(const std::filesystem::path& path, int flags) {
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, 0600));
  if (fd.get() < 0) throw std::system_error(errno, std::generic_category(), path.string());
  return fd;
}

// The bytes of standard input, into a new file of the private directory.
std::filesystem::path CopyStandardInput(const PrivateDirectory& directory) {
  std::filesystem::path copy = directory.path() / kInputCopyName;
  const UniqueFd out = OpenOrThrow(copy, O_WRONLY | O_CREAT | O_EXCL);
  CopyAll(STDIN_FILENO, "standard input", out.get(), copy.string());
  return copy;
}

struct Rewritten {
  std::filesystem::path menu_file;
  std::filesystem::path work_file;
  // The name the look shows: the menu file as it is spelt on disk, "-" for standard input.
  std::string shown_name;
  // The menu file as the rewrite found it.
  rewrite::textfile::FileStamp read;
};

// The menu file is no longer the one the rewrite read: judging it would judge two versions as
// one.
struct ChangedDuringLook {};

// The menu file the rewrite read, open again: the very text the rewrite started from, known by
// its identity and stamps, whatever its name leads to by now.
class ReadMenuFile {
 public:
  explicit ReadMenuFile(const Rewritten& files)
      : fd_(OpenOrThrow(files.menu_file, O_RDONLY)), read_(files.read) {
    CheckUnchanged();
  }

  int fd() const { return fd_.get(); }
  // After the look has read it: it did not change meanwhile either.
  void CheckUnchanged() const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0 || rewrite::textfile::FileStamp::Of(status) != read_) {
      throw ChangedDuringLook{};
    }
  }

 private:
  UniqueFd fd_;
  rewrite::textfile::FileStamp read_;
};

// Steps 95 to 140 for the name, the work file in the private directory. The verdict instead
// when the rewrite failed.
std::variant<Rewritten, Verdict> Rewrite(const std::string& name,
                                         const PrivateDirectory& directory) {
  run::RunOptions options{.work_directory = directory.path()};
  std::vector<std::string_view> arguments;
  if (name == kStandardInput) {
    options.menu_file = CopyStandardInput(directory).string();
    options.shown_name = "(standard input)";
  } else {
    arguments.push_back(name);
  }
  const bool from_input = options.menu_file.has_value();
  const std::string input_copy = options.menu_file.value_or("");
  // Standard output carries the look alone.
  const ProgramOutcome outcome = RunProgram(arguments, std::move(options), std::cerr);
  if (outcome.exit_code == run::kExitBreak) return Verdict::kBreak;
  if (outcome.exit_code != run::kExitNormal || !outcome.menu_file_read) {
    return Verdict::kNotChecked;
  }
  const rewrite::textfile::FileStamp read = *outcome.menu_file_read;
  if (from_input) {
    return Rewritten{input_copy, outcome.work_name, std::string(kStandardInput), read};
  }
  // The same name finds the file the run has just read, unless it changed meanwhile, which the
  // look's stamps tell.
  try {
    // A link stands for the file it points to, which is the file the run read.
    rewrite::textfile::NameResolver names;
    names.TakeDirectories(rewrite::textfile::NameResolver::Directories::kAsSpelt);
    const auto located = names.LocateMenuFile(outcome.file_name);
    const std::filesystem::path menu_file = located.entry.value_or(located.new_path);
    return Rewritten{menu_file, outcome.work_name, menu_file.string(), read};
  } catch (const rewrite::textfile::Failure& failure) {
    std::cerr << "zormel: " << outcome.file_name << ": " << failure.what() << '\n';
    return Verdict::kNotChecked;
  }
}

std::string ReadWhole(int fd, const std::filesystem::path& path) {
  std::string text;
  std::array<char, kBlockSize> block;
  while (const std::size_t count = ReadBlock(fd, block.data(), block.size(), path.string())) {
    text.append(block.data(), count);
  }
  return text;
}

bool SameBytes(int fd_a, const std::filesystem::path& a, const std::filesystem::path& b) {
  const UniqueFd fd_b = OpenOrThrow(b, O_RDONLY);
  std::array<char, kBlockSize> block_a, block_b;
  for (;;) {
    const std::size_t count = ReadBlock(fd_a, block_a.data(), block_a.size(), a.string());
    if (ReadBlock(fd_b.get(), block_b.data(), block_b.size(), b.string()) != count ||
        !std::equal(block_a.begin(), block_a.begin() + static_cast<std::ptrdiff_t>(count),
                    block_b.begin())) {
      return false;
    }
    if (count == 0) return true;
  }
}

// Rewrites the name in a private directory of its own and hands the result to the look, which
// tells whether anything would change. A look that writes much to standard output removes the
// directory first (see PrivateDirectory::Remove).
template <typename Look>
Verdict Review(const std::string& name, Look&& look) {
  const PrivateDirectory directory;
  const auto rewritten = Rewrite(name, directory);
  if (const auto* verdict = std::get_if<Verdict>(&rewritten)) return *verdict;
  const Rewritten& files = std::get<Rewritten>(rewritten);
  try {
    return look(files, directory) ? Verdict::kChanged : Verdict::kUnchanged;
  } catch (const ChangedDuringLook&) {
    std::cerr << "zormel: " << files.shown_name
              << ": changed by another program while it was looked at; not checked\n";
    return Verdict::kNotChecked;
  }
}

}  // namespace

Verdict Check(const std::string& name) {
  return Review(name, [](const Rewritten& files, const PrivateDirectory&) {
    const ReadMenuFile menu_file(files);
    const bool same = SameBytes(menu_file.fd(), files.menu_file, files.work_file);
    menu_file.CheckUnchanged();
    if (same) return false;
    WriteToStandardOutput(files.shown_name + "\n");
    return true;
  });
}

Verdict Diff(const std::string& name, bool colour) {
  return Review(name, [colour](const Rewritten& files, const PrivateDirectory& directory) {
    const std::string rewritten =
        ReadWhole(OpenOrThrow(files.work_file, O_RDONLY).get(), files.work_file);
    directory.Remove();
    const ReadMenuFile menu_file(files);
    const std::string original = ReadWhole(menu_file.fd(), files.menu_file);
    menu_file.CheckUnchanged();
    const std::string diff = UnifiedDiff(files.shown_name, original, rewritten, colour);
    WriteToStandardOutput(diff);
    return !diff.empty();
  });
}

Verdict Filter() {
  return Review(std::string(kStandardInput),
                [](const Rewritten& files, const PrivateDirectory& directory) {
                  const UniqueFd rewritten = OpenOrThrow(files.work_file, O_RDONLY);
                  directory.Remove();
                  CopyAll(rewritten.get(), files.work_file.string(), STDOUT_FILENO, "write error");
                  return true;
                });
}

}  // namespace zormel::cli
