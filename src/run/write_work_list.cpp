#include "run/write_work_list.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "files/directory_handles.hpp"
#include "files/dos_directory.hpp"
#include "rewrite/channel_numbers.hpp"
#include "run/dos_listing_format.hpp"
#include "run/work_list.hpp"

namespace zormel::run {
namespace {

using dos::Failure;

// Every entry of the current directory that can be looked at. One that vanished or cannot be
// (a broken link) is no file to list, but it still was a twin of the names that differ from it
// only in case: the DOS name that reaches it must not lead to its twin.
std::vector<ListedEntry> EntriesOfCurrentDirectory() {
  files::DirectoryHandles handles;
  files::DosDirectory current(handles, "");
  std::vector<ListedEntry> entries;
  for (auto& entry : current.Scan()) {
    struct stat status {};
    if (::stat(entry.name.c_str(), &status) != 0) continue;
    entries.push_back(ListedEntry{
        std::move(entry.name), S_ISDIR(status.st_mode), S_ISREG(status.st_mode),
        static_cast<std::uintmax_t>(status.st_size), status.st_mtime, entry.reached_by_dos_name});
  }
  return entries;
}

std::uintmax_t FreeBytes() {
  struct statvfs file_system {};
  if (::statvfs(".", &file_system) != 0) return 0;
  return static_cast<std::uintmax_t>(file_system.f_bavail) * file_system.f_frsize;
}

// A work list cut short could name files that are not there, or leave some out: it goes. After a
// failed write the file is closed already.
void DiscardWorkList(files::Channels& channels) noexcept {
  try {
    channels.CloseChannels({rewrite::kWriteChannel});
  } catch (const Failure&) {
    // Closed by the failure itself.
  }
  try {
    channels.DeleteFiles(kWorkListName);
  } catch (const Failure&) {
    // Nothing is left to remove.
  }
}

}  // namespace

void WriteWorkList(files::Channels& channels) {
  std::vector<ListedEntry> entries = EntriesOfCurrentDirectory();
  // The interpreter makes the work list before DIR runs, so DOS lists it, still empty.
  std::erase_if(entries, [](const ListedEntry& entry) {
    return dos::UpperCase(entry.name) == kWorkListName;
  });
  entries.push_back(
      ListedEntry{std::string(kWorkListName), false, true, 0, std::time(nullptr), true});
  std::error_code ignored;
  const std::filesystem::path directory = std::filesystem::current_path(ignored);

  channels.OpenForWriting(kWorkListName, rewrite::kWriteChannel);
  try {
    FormatDosListing(std::move(entries), directory, FreeBytes(),
                     [&channels](const std::string& line) {
                       channels.WriteTextLine(rewrite::kWriteChannel, {line});
                     });
    channels.CloseChannels({rewrite::kWriteChannel});
  } catch (const Failure&) {
    DiscardWorkList(channels);
    throw;
  }
}

}  // namespace zormel::run
