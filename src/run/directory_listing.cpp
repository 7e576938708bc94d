#include "run/directory_listing.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

#include "rewrite/channel_numbers.hpp"
#include "rewrite/textfile/errno_map.hpp"
#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/file_extension.hpp"
#include "rewrite/textfile/text_ops.hpp"
#include "run/work_list.hpp"

namespace zormel::run {
namespace {

using rewrite::textfile::Failure;
using rewrite::textfile::FileOperation;
using rewrite::textfile::SystemFailure;

constexpr std::size_t kStemWidth = 8;
constexpr std::size_t kExtensionWidth = 3;

struct Entry {
  std::string name;  // as spelt on disk
  bool is_directory = false;
  bool is_regular = false;
  std::uintmax_t size = 0;
  std::time_t modified = 0;
  // False for an entry that is no file to list: hidden, vanished or not to be looked at (a broken
  // link). Such an entry still counts as a twin of the names that differ from it only in case.
  bool is_listed = true;
};

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool IsListed(std::string_view name) {
  if (name == "." || name == "..") return true;
  // Hidden files, as DOS does not list them; a control character would break the line.
  return !name.starts_with('.') && !HasControlCharacter(name);
}

std::vector<Entry> EntriesOfCurrentDirectory() {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir("."), ::closedir);
  if (!directory) throw SystemFailure(errno, FileOperation::kOpenForReading);
  std::vector<Entry> entries;
  errno = 0;
  while (const dirent* found = ::readdir(directory.get())) {
    struct stat status {};
    const bool is_listed = IsListed(found->d_name) && ::stat(found->d_name, &status) == 0;
    entries.push_back(Entry{found->d_name, S_ISDIR(status.st_mode), S_ISREG(status.st_mode),
                            static_cast<std::uintmax_t>(status.st_size), status.st_mtime,
                            is_listed});
    errno = 0;
  }
  if (errno != 0) throw SystemFailure(errno, FileOperation::kRead);
  return entries;
}

// A stem from which the file-name line makes a DOS name that leads back to this file: blanks at
// its ends are trimmed away, ".MDF" in it would end the name early, and a drive or directory
// part would lead elsewhere.
bool GivesItsOwnName(std::string_view stem) {
  const std::string upper = rewrite::textfile::UpperCase(stem);
  return !stem.empty() && stem.front() != ' ' && stem.back() != ' ' &&
         upper.find(".MDF") == std::string::npos && stem.find('\\') == std::string_view::npos &&
         !(stem.size() >= 2 && stem[1] == ':');
}

// Of entries that differ only in case, a DOS name reaches the one spelt in upper case, or the
// only one; the others no DOS name can tell apart.
std::vector<bool> ReachedByDosNames(const std::vector<Entry>& entries) {
  using rewrite::textfile::LessIgnoringCase;
  std::vector<std::size_t> by_folded_name(entries.size());
  std::iota(by_folded_name.begin(), by_folded_name.end(), std::size_t{0});
  auto name_of = [&](std::size_t i) -> std::string_view { return entries[i].name; };
  std::ranges::sort(by_folded_name, LessIgnoringCase, name_of);
  std::vector<bool> reached(entries.size());
  for (auto twins = by_folded_name.begin(); twins != by_folded_name.end();) {
    const auto end = std::ranges::upper_bound(twins, by_folded_name.end(), name_of(*twins),
                                              LessIgnoringCase, name_of);
    for (auto at = twins; at != end; ++at) {
      const std::string& name = entries[*at].name;
      reached[*at] = end - twins == 1 || name == rewrite::textfile::UpperCase(name);
    }
    twins = end;
  }
  return reached;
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

// A menu file's stem as its line shows it: spelt as on disk, so that the progress line shows the
// file's own name, but in lower case when it holds "MDF", so that the only "MDF" the work list's
// column rule finds is the extension. The file-name line upper-cases it again.
std::string ListedStem(std::string_view stem) {
  return std::string(stem).find("MDF") == std::string::npos ? std::string(stem)
                                                            : rewrite::textfile::LowerCase(stem);
}

// The entry's line: stem, a blank, extension, then size or <DIR> and the date. A long stem is
// written whole, and the extension follows a blank after it.
std::string EntryLine(const Entry& entry, bool is_menu_file) {
  const auto [stem, extension] = rewrite::textfile::SplitExtension(entry.name);
  std::string line = is_menu_file
                         ? PaddedTo(ListedStem(stem), kStemWidth) + " MDF"
                         : PaddedTo(rewrite::textfile::UpperCase(stem), kStemWidth) + " " +
                               PaddedTo(rewrite::textfile::UpperCase(extension), kExtensionWidth);
  line +=
      entry.is_directory ? std::string("    <DIR>     ") : RightAligned(Grouped(entry.size), 14);
  line += " " + DateAndTime(entry.modified);
  return line;
}

bool IsMenuFile(const Entry& entry) {
  const auto [stem, extension] = rewrite::textfile::SplitExtension(entry.name);
  return entry.is_regular && rewrite::textfile::UpperCase(extension) == "MDF" &&
         GivesItsOwnName(stem);
}

std::uintmax_t FreeBytes() {
  struct statvfs file_system {};
  if (::statvfs(".", &file_system) != 0) return 0;
  return static_cast<std::uintmax_t>(file_system.f_bavail) * file_system.f_frsize;
}

// Hands the listing's lines to `write` one by one, so that a large directory's listing is never
// held whole.
void WriteListingLines(std::vector<Entry> entries,
                       const std::function<void(const std::string&)>& write) {
  std::error_code ignored;
  // Every line but a menu file's must give the column rule nothing: a heading or another entry
  // with "MDF" in it is left out.
  auto add_other = [&write](const std::string& line) {
    if (!ListedMenuName(line)) write(line);
  };
  add_other("");
  add_other(" Volume in drive C has no label");
  add_other(" Directory of " + std::filesystem::current_path(ignored).string());
  add_other("");
  SortAsListed(entries);
  const std::vector<bool> reached = ReachedByDosNames(entries);
  std::size_t files = 0;
  std::uintmax_t bytes = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (!entry.is_listed) continue;
    if (IsMenuFile(entry)) {
      if (reached[i]) write(EntryLine(entry, true));
    } else {
      add_other(EntryLine(entry, false));
    }
    if (!entry.is_directory) {
      ++files;
      bytes += entry.size;
    }
  }
  add_other(RightAligned(std::to_string(files), 9) + " file(s) " +
            RightAligned(Grouped(bytes), 14) + " bytes");
  add_other(RightAligned(Grouped(FreeBytes()), 33) + " bytes free");
}

// A work list cut short could name files that are not there, or leave some out: it goes. After a
// failed write the file is closed already.
void DiscardWorkList(rewrite::textfile::Channels& channels) noexcept {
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

void WriteDirectoryListing(rewrite::textfile::Channels& channels) {
  std::vector<Entry> entries = EntriesOfCurrentDirectory();
  // The interpreter makes the work list before DIR runs, so DOS lists it, still empty.
  std::erase_if(entries, [](const Entry& entry) {
    return rewrite::textfile::UpperCase(entry.name) == kWorkListName;
  });
  entries.push_back(Entry{std::string(kWorkListName), false, true, 0, std::time(nullptr), true});

  channels.OpenForWriting(kWorkListName, rewrite::kWriteChannel);
  try {
    WriteListingLines(std::move(entries), [&channels](const std::string& line) {
      channels.WriteTextLine(rewrite::kWriteChannel, {line});
    });
    channels.CloseChannels({rewrite::kWriteChannel});
  } catch (const Failure&) {
    DiscardWorkList(channels);
    throw;
  }
}

}  // namespace zormel::run
