#include "cli/review.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/descriptor_io.hpp"
#include "cli/diff_header.hpp"
#include "cli/looked_at_file.hpp"
#include "cli/private_directory.hpp"
#include "cli/real_services.hpp"
#include "cli/unified_diff.hpp"
#include "dos/failure.hpp"
#include "files/file_identity.hpp"
#include "files/unique_fd.hpp"
#include "rewrite/pieces/piece_plan.hpp"

namespace zormel::cli {
namespace {

using files::UniqueFd;

constexpr std::string_view kStandardInput = "-";
// The copy of standard input; ".MDF", so that its work file is named from it as any other's.
constexpr std::string_view kInputCopyName = "INPUT.MDF";
// Where --diff keeps a hunk too large for memory until its header is written.
constexpr std::string_view kHunkSpoolName = "HUNKS";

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
  // The name the look shows: the menu file as it is spelt on disk, in the directory as the user
  // wrote it and a link as the link's own name; "-" for standard input.
  std::string shown_name;
  // The menu file as the rewrite found it.
  files::FileStamp read;
  // The copy of standard input in the private directory, which no other program changes; its
  // stamps change as the directory is removed.
  bool private_copy = false;
};

// The menu file is no longer the one the rewrite read: judging it would judge two versions as
// one.
struct ChangedDuringLook {};

// The menu file the rewrite read, open again: the very text the rewrite started from, known by
// its identity and stamps, whatever its name leads to by now.
class ReadMenuFile {
 public:
  explicit ReadMenuFile(const Rewritten& files)
      : fd_(OpenOrThrow(files.menu_file, O_RDONLY)),
        read_(files.read),
        private_copy_(files.private_copy) {
    CheckUnchanged();
  }

  int fd() const { return fd_.get(); }
  // After the look has read it: it did not change meanwhile either.
  void CheckUnchanged() const {
    if (private_copy_) return;
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0 || files::FileStamp::Of(status) != read_) {
      throw ChangedDuringLook{};
    }
  }

 private:
  UniqueFd fd_;
  files::FileStamp read_;
  bool private_copy_;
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
  const files::FileStamp read = *outcome.menu_file_read;
  if (from_input) {
    return Rewritten{input_copy, outcome.work_name, std::string(kStandardInput), read, true};
  }
  // The same name finds the file the run has just read, unless it changed meanwhile, which the
  // look's stamps tell.
  try {
    LookedAtFile looked_at = FindLookedAtFile(outcome.file_name);
    return Rewritten{std::move(looked_at.menu_file), outcome.work_name,
                     std::move(looked_at.shown_name), read};
  } catch (const dos::Failure& failure) {
    std::cerr << "zormel: " << outcome.file_name << ": " << failure.what() << '\n';
    return Verdict::kNotChecked;
  }
}

struct stat StatusOf(int fd) {
  struct stat status {};
  ::fstat(fd, &status);
  return status;
}

// Rewrites the name in a private directory of its own and hands the result to the look, which
// tells whether anything would change. A look that writes much to standard output removes the
// directory first (see PrivateDirectory::Remove).
template <typename Look>
Verdict Review(const std::string& name, Look&& look) {
  try {
    const PrivateDirectory directory;
    const auto rewritten = Rewrite(name, directory);
    if (const auto* verdict = std::get_if<Verdict>(&rewritten)) return *verdict;
    const auto& files = std::get<Rewritten>(rewritten);
    try {
      return look(files, directory) ? Verdict::kChanged : Verdict::kUnchanged;
    } catch (const ChangedDuringLook&) {
      std::cerr << "zormel: " << files.shown_name
                << ": changed by another program while it was looked at; not checked\n";
      return Verdict::kNotChecked;
    }
  } catch (const std::bad_alloc&) {
    // Memory runs out for this name only; the next may need less.
    std::cerr << "zormel: " << name << ": out of memory; not checked\n";
    return Verdict::kNotChecked;
  }
}

}  // namespace

Verdict Diff(const std::string& name, bool colour) {
  return Review(name, [colour](const Rewritten& files, const PrivateDirectory& directory) {
    // All open before the directory goes, which may hold the copy of standard input.
    const UniqueFd rewritten = OpenOrThrow(files.work_file, O_RDONLY);
    const ReadMenuFile menu_file(files);
    const std::filesystem::path spool_file = directory.path() / kHunkSpoolName;
    const UniqueFd spool_fd = OpenOrThrow(spool_file, O_RDWR | O_CREAT | O_EXCL);
    directory.Remove();
    HunkSpool spool(spool_fd.get(), spool_file.string());
    const struct stat menu_status = StatusOf(menu_file.fd());
    const DiffSide before{menu_file.fd(), files.menu_file.string(),
                          HeaderLabel(files.shown_name, menu_status.st_mtim)};
    const DiffSide after{rewritten.get(), files.work_file.string(),
                         HeaderLabel(files.shown_name, StatusOf(rewritten.get()).st_mtim)};
    const bool changed = WriteUnifiedDiff(before, after, spool, colour, STDOUT_FILENO,
                                          rewrite::pieces::PlanForDiff(menu_status));
    menu_file.CheckUnchanged();
    return changed;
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
