#include "run/directory_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "rewrite/channel_numbers.hpp"
#include "rewrite/textfile/errno_map.hpp"
#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"
#include "run/work_list.hpp"

namespace zormel::run {
namespace {

using rewrite::textfile::ErrorNumber;
using rewrite::textfile::Failure;
using rewrite::textfile::FileOperation;
using rewrite::textfile::SystemFailure;

constexpr std::string_view kListingCommand = "DIR *.* > PELTOX.WRK";
constexpr std::size_t kStemWidth = 8;
constexpr std::size_t kExtensionWidth = 3;

class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  // 0, or the error number of the system's refusal.
  int OpenOnto(int fd, const char* path, int flags) {
    return posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0);
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// The interpreter starts with the default action for the signals this program ignores for
// itself (a write past the file-size limit must fail here, not end the program).
class DefaultSignals {
 public:
  DefaultSignals() {
    posix_spawnattr_init(&attributes_);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
  }
  ~DefaultSignals() { posix_spawnattr_destroy(&attributes_); }
  DefaultSignals(const DefaultSignals&) = delete;
  DefaultSignals& operator=(const DefaultSignals&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

int StartProgram(const std::string& program, std::array<std::string, 3> arguments, pid_t& pid) {
  SpawnFileActions actions;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (const int error =
            actions.OpenOnto(fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY))
      return error;
  }
  std::array<char*, 4> argv = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                               nullptr};
  return posix_spawn(&pid, program.c_str(), actions.get(), DefaultSignals().get(), argv.data(),
                     environ);
}

struct Entry {
  std::string name;  // upper-cased
  bool is_directory = false;
  std::uintmax_t size = 0;
  std::time_t modified = 0;
};

bool IsListed(std::string_view name) {
  if (name == "." || name == "..") return true;
  if (name.starts_with('.')) return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::vector<Entry> EntriesOfCurrentDirectory() {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir("."), ::closedir);
  if (!directory) throw SystemFailure(errno, FileOperation::kOpenForReading);
  std::vector<Entry> entries;
  errno = 0;
  while (const dirent* found = ::readdir(directory.get())) {
    struct stat status {};
    // An entry that vanished or cannot be looked at (a broken link) is no file to list.
    if (IsListed(found->d_name) && ::stat(found->d_name, &status) == 0) {
      entries.push_back(Entry{rewrite::textfile::UpperCase(found->d_name), S_ISDIR(status.st_mode),
                              static_cast<std::uintmax_t>(status.st_size), status.st_mtime});
    }
    errno = 0;
  }
  if (errno != 0) throw SystemFailure(errno, FileOperation::kRead);
  return entries;
}

// "." and ".." first, as DOS lists them, then by name.
void SortAsListed(std::vector<Entry>& entries) {
  auto rank = [](const Entry& entry) { return entry.name == "." ? 0 : entry.name == ".." ? 1 : 2; };
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a.name < b.name;
  });
}

// 1234567 gives "1,234,567".
std::string Grouped(std::uintmax_t number) {
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  }
  return digits;
}

std::string RightAligned(std::string_view text, std::size_t width) {
  return std::string(width - std::min(width, text.size()), ' ') + std::string(text);
}

std::string PaddedTo(std::string_view text, std::size_t width) {
  return std::string(text) + std::string(width - std::min(width, text.size()), ' ');
}

// "01-15-24  10:30a", the date and time columns of the listing.
std::string DateAndTime(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d  %2d:%02d%c", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  return text;
}

std::string EntryLine(const Entry& entry) {
  std::string_view stem = entry.name;
  std::string_view extension;
  if (const auto dot = stem.rfind('.'); dot != std::string_view::npos && dot != 0) {
    extension = stem.substr(dot + 1);
    stem = stem.substr(0, dot);
  }
  // A long stem is written whole, so the extension still follows a blank after it.
  std::string line = PaddedTo(stem, kStemWidth) + " " + PaddedTo(extension, kExtensionWidth);
  line +=
      entry.is_directory ? std::string("    <DIR>     ") : RightAligned(Grouped(entry.size), 14);
  line += " " + DateAndTime(entry.modified);
  return line;
}

std::uintmax_t FreeBytes() {
  struct statvfs file_system {};
  if (::statvfs(".", &file_system) != 0) return 0;
  return static_cast<std::uintmax_t>(file_system.f_bavail) * file_system.f_frsize;
}

std::vector<std::string> ListingLines(std::vector<Entry> entries) {
  std::error_code ignored;
  std::vector<std::string> lines = {
      "", " Volume in drive C has no label",
      " Directory of " + std::filesystem::current_path(ignored).string(), ""};
  SortAsListed(entries);
  std::size_t files = 0;
  std::uintmax_t bytes = 0;
  for (const Entry& entry : entries) {
    lines.push_back(EntryLine(entry));
    if (!entry.is_directory) {
      ++files;
      bytes += entry.size;
    }
  }
  lines.push_back(RightAligned(std::to_string(files), 9) + " file(s) " +
                  RightAligned(Grouped(bytes), 14) + " bytes");
  lines.push_back(RightAligned(Grouped(FreeBytes()), 33) + " bytes free");
  return lines;
}

}  // namespace

void RunListingCommand(const std::string& interpreter) {
  pid_t pid = 0;
  const int error =
      StartProgram(interpreter, {interpreter, "/C", std::string(kListingCommand)}, pid);
  if (error != 0) {
    throw Failure(error == ENOMEM || error == EAGAIN ? ErrorNumber::kOutOfMemory
                                                     : ErrorNumber::kIllegalFunctionCall,
                  rewrite::textfile::SystemRefusal{error, FileOperation::kOpenForReading});
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void WriteDirectoryListing(rewrite::textfile::Channels& channels) {
  std::vector<Entry> entries = EntriesOfCurrentDirectory();
  // The interpreter makes the work list before DIR runs, so DOS lists it, still empty.
  std::erase_if(entries, [](const Entry& entry) { return entry.name == kWorkListName; });
  entries.push_back(Entry{std::string(kWorkListName), false, 0, std::time(nullptr)});

  channels.OpenForWriting(kWorkListName, rewrite::kWriteChannel);
  const std::vector<std::string> lines = ListingLines(std::move(entries));
  for (const std::string& line : lines) {
    channels.WriteTextLine(rewrite::kWriteChannel, {line});
  }
  channels.CloseChannels({rewrite::kWriteChannel});
}

}  // namespace zormel::run
