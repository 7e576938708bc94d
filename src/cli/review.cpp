#include "cli/review.hpp"

#include <fcntl.h>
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
  if (outcome.exit_code != run::kExitNormal) return Verdict::kNotChecked;
  if (from_input) return Rewritten{input_copy, outcome.work_name, std::string(kStandardInput)};
  // The same name finds the same file the run has just read, unless it has gone meanwhile.
  try {
    // A link stands for the file it points to, which is the file the run read.
    const auto located = rewrite::textfile::NameResolver().LocateMenuFile(outcome.file_name);
    const std::filesystem::path menu_file = located.entry.value_or(located.new_path);
    return Rewritten{menu_file, outcome.work_name, menu_file.string()};
  } catch (const rewrite::textfile::Failure& failure) {
    std::cerr << "zormel: " << outcome.file_name << ": " << failure.what() << '\n';
    return Verdict::kNotChecked;
  }
}

std::string ReadWhole(const std::filesystem::path& path) {
  const UniqueFd fd = OpenOrThrow(path, O_RDONLY);
  std::string text;
  std::array<char, kBlockSize> block;
  while (const std::size_t count = ReadBlock(fd.get(), block.data(), block.size(), path.string())) {
    text.append(block.data(), count);
  }
  return text;
}

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  const UniqueFd fd_a = OpenOrThrow(a, O_RDONLY);
  const UniqueFd fd_b = OpenOrThrow(b, O_RDONLY);
  std::array<char, kBlockSize> block_a, block_b;
  for (;;) {
    const std::size_t count = ReadBlock(fd_a.get(), block_a.data(), block_a.size(), a.string());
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
  return look(std::get<Rewritten>(rewritten), directory) ? Verdict::kChanged : Verdict::kUnchanged;
}

}  // namespace

Verdict Check(const std::string& name) {
  return Review(name, [](const Rewritten& files, const PrivateDirectory&) {
    if (SameBytes(files.menu_file, files.work_file)) return false;
    WriteToStandardOutput(files.shown_name + "\n");
    return true;
  });
}

Verdict Diff(const std::string& name, bool colour) {
  return Review(name, [colour](const Rewritten& files, const PrivateDirectory& directory) {
    const std::string rewritten = ReadWhole(files.work_file);
    directory.Remove();
    const std::string diff =
        UnifiedDiff(files.shown_name, ReadWhole(files.menu_file), rewritten, colour);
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
