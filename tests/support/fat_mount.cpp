/*
 * Turns an image file into a mounted FAT directory by running command-line tools, and undoes the
 * mount on destruction. A tool is looked up, run to its end and judged by its exit status, while
 * its output goes to one log beside the image, which supplies the text of the constructor's
 * exceptions. The constructor enters the mount last and the destructor leaves it first, since a
 * current directory inside a mount keeps it busy.
 */
#include "support/fat_mount.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace zormel::testing {
namespace {

// mkfs.vfat lives in sbin, which a user's PATH may lack.
std::filesystem::path FindProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // A shell takes an empty entry as the current directory; here it is skipped, as is the one an
    // unset PATH leaves before the first colon.
    if (directory.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(directory) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Runs a tool to its end, its output appended to `log`; whether it exited with 0.
bool Run(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
  const std::filesystem::path program = FindProgram(arguments.front());
  if (program.empty()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Actions run in the order added, so descriptor 1 is already the log when 2 becomes its copy.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Needs the full path, because posix_spawn does not search PATH, and tells of failure by its
  // return value, not by errno.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mounted file system has another device number than the directory above it. A bare relative
// name has an empty parent path, whose stat fails, so it never counts as a mount point.
bool IsMountPoint(const std::filesystem::path& directory) {
  struct stat inside {
  }, parent{};
  return ::stat(directory.c_str(), &inside) == 0 &&
         ::stat(directory.parent_path().c_str(), &parent) == 0 && inside.st_dev != parent.st_dev;
}

}  // namespace

std::string FatMount::Unavailable() {
  const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
  ::close(fuse);
  for (const char* tool : {"mkfs.vfat", "fusefat"}) {
    if (FindProgram(tool).empty()) {
      return std::string(tool) + " is not installed (Debian's dosfstools and fusefat)";
    }
  }
  if (FindProgram("fusermount").empty() && FindProgram("fusermount3").empty()) {
    return "fusermount is not installed (Debian's fuse)";
  }
  return {};
}

FatMount::FatMount(const std::filesystem::path& image, std::filesystem::path mount_point,
                   unsigned kib, const std::string& options)
    : mount_point_(std::move(mount_point)),
      log_(image.string() + ".log"),
      previous_directory_(std::filesystem::current_path()) {
  { std::ofstream create(image, std::ios::binary | std::ios::trunc); }
  // Widened before multiplying: 1440 gives 1474560 bytes, while 4194304 would wrap to 0 in 32
  // bits.
  std::filesystem::resize_file(image, std::uintmax_t{kib} * 1024);
  if (!Run({"mkfs.vfat", image.string()}, log_)) {
    throw std::runtime_error("mkfs.vfat " + image.string() + " failed: " + Contents(log_));
  }
  std::filesystem::create_directory(mount_point_);
  const std::string all_options = options.empty() ? "rw+" : "rw+," + options;
  if (!Run({"fusefat", "-o", all_options, image.string(), mount_point_.string()}, log_) ||
      !IsMountPoint(mount_point_)) {
    throw std::runtime_error("fusefat -o " + all_options + " cannot mount " + image.string() +
                             ": " + Contents(log_));
  }
  // Comes after both tools have succeeded, so a throw for either leaves the current directory as
  // it was.
  std::filesystem::current_path(mount_point_);
}

FatMount::~FatMount() {
  // Takes the error of the change of directory, so that nothing is thrown from the destructor
  // there.
  std::error_code ignored;
  std::filesystem::current_path(previous_directory_, ignored);
  const std::string directory = mount_point_.string();
  // A lazy unmount last, so that a mount kept busy by a failed test never outlives it.
  for (const std::vector<std::string>& unmount :
       {std::vector<std::string>{"fusermount", "-u", directory},
        {"fusermount3", "-u", directory},
        {"umount", directory},
        {"fusermount", "-u", "-z", directory},
        {"umount", "-l", directory}}) {
    // A tool that is not installed fails in Run like one that refuses, so the next is tried.
    if (Run(unmount, log_)) return;
  }
}

}  // namespace zormel::testing
