#include "cli/check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string_view>
#include <system_error>

#include "cli/descriptor_io.hpp"
#include "cli/looked_at_file.hpp"
#include "cli/real_services.hpp"
#include "cli/tidy_check.hpp"
#include "dos/failure.hpp"
#include "files/file_identity.hpp"
#include "files/unique_fd.hpp"

namespace zormel::cli {
namespace {

using dos::Failure;
using files::FileStamp;
using files::UniqueFd;

constexpr std::string_view kStandardInput = "-";

std::filesystem::path TemporaryDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
}

// A file without a name, so that nothing of it is ever left behind, whatever ends the program.
UniqueFd FileOfNoName() {
  const std::filesystem::path directory = TemporaryDirectory();
  UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd.get() >= 0) return fd;
  // EISDIR from a kernel that knows no unnamed files.
  if (errno != EOPNOTSUPP && errno != EISDIR) {
    throw std::system_error(errno, std::generic_category(), directory.string());
  }
  // A file system without unnamed files: a named one, unlinked at once.
  std::string name = (directory / "zormel-XXXXXX").string();
  fd.Reset(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0) throw std::system_error(errno, std::generic_category(), name);
  ::unlink(name.c_str());
  return fd;
}

// The bytes of standard input, which the check reads twice over.
UniqueFd CopyOfStandardInput() {
  UniqueFd copy = FileOfNoName();
  CopyAll(STDIN_FILENO, "standard input", copy.get(), "a temporary file");
  return copy;
}

FileStamp StampOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
  return FileStamp::Of(status);
}

Verdict ChangedDuringLook(const std::string& shown_name) {
  std::cerr << "zormel: " << shown_name
            << ": changed by another program while it was looked at; not checked\n";
  return Verdict::kNotChecked;
}

std::string Reason(const Failure& failure) {
  if (const auto& refusal = failure.refusal()) return std::strerror(refusal->error);
  return failure.what();
}

// Judges the file open on `fd`, shown as `shown_name`, while `same_file` says it is still the
// text the run found.
Verdict Judge(int fd, const std::string& shown_name, const std::function<bool()>& same_file) {
  bool problems = false;
  bool tidy = false;
  try {
    if (!same_file()) return ChangedDuringLook(shown_name);
    tidy = IsTidy(fd, [&](const Problem& problem) {
      problems = true;
      std::cerr << shown_name + ":" + std::to_string(problem.line) + ": " + problem.words + "\n";
    });
    if (!same_file()) return ChangedDuringLook(shown_name);
  } catch (const Failure& failure) {
    std::cerr << "zormel: " << shown_name << ": " << Reason(failure) << '\n';
    return Verdict::kNotChecked;
  }
  if (problems) return Verdict::kNotChecked;
  if (tidy) return Verdict::kUnchanged;
  WriteToStandardOutput(shown_name + "\n");
  return Verdict::kChanged;
}

Verdict CheckStandardInput() {
  const UniqueFd copy = CopyOfStandardInput();
  return Judge(copy.get(), std::string(kStandardInput), [] { return true; });
}

}  // namespace

Verdict Check(const std::string& name) {
  if (name == kStandardInput) return CheckStandardInput();
  const std::string_view argument = name;
  const ProgramOutcome outcome =
      RunProgram({&argument, 1}, {.stop_after_opening = true}, std::cerr);
  if (outcome.exit_code == run::kExitBreak) return Verdict::kBreak;
  if (outcome.exit_code != run::kExitNormal || !outcome.menu_file_read) {
    return Verdict::kNotChecked;
  }
  std::string shown_name;
  UniqueFd fd;
  try {
    const LookedAtFile looked_at = FindLookedAtFile(outcome.file_name);
    shown_name = looked_at.shown_name;
    fd.Reset(::open(looked_at.menu_file.c_str(), O_RDONLY | O_CLOEXEC));
  } catch (const Failure& failure) {
    std::cerr << "zormel: " << outcome.file_name << ": " << Reason(failure) << '\n';
    return Verdict::kNotChecked;
  }
  // Judged only as the very text the run found, from its open to the end of the reading.
  return Judge(fd.get(), shown_name,
               [&] { return fd.get() >= 0 && StampOf(fd.get()) == *outcome.menu_file_read; });
}

}  // namespace zormel::cli
