#include "run/dos_listing_format.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "dos/file_extension.hpp"
#include "dos/text_ops.hpp"
#include "run/work_list.hpp"

namespace zormel::run {
namespace {

using dos::UpperCase;

constexpr std::size_t kStemWidth = 8;
constexpr std::size_t kExtensionWidth = 3;

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool IsListed(std::string_view name) {
  if (name == "." || name == "..") return true;
  // Hidden files, as DOS does not list them; a control character would break the line.
  return !name.starts_with('.') && !HasControlCharacter(name);
}

// A stem from which the file-name line makes a DOS name that leads back to this file: blanks at
// its ends are trimmed away, ".MDF" in it would end the name early, and a drive or directory
// part would lead elsewhere.
bool GivesItsOwnName(std::string_view stem) {
  const std::string upper = UpperCase(stem);
  return !stem.empty() && stem.front() != ' ' && stem.back() != ' ' &&
         upper.find(".MDF") == std::string::npos && stem.find('\\') == std::string_view::npos &&
         !(stem.size() >= 2 && stem[1] == ':');
}

// "." and ".." first, as DOS lists them, then by name.
void SortAsListed(std::vector<ListedEntry>& entries) {
  auto rank = [](const ListedEntry& entry) {
    return entry.name == "." ? 0 : entry.name == ".." ? 1 : 2;
  };
  std::sort(entries.begin(), entries.end(), [&](const ListedEntry& a, const ListedEntry& b) {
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
                                                            : dos::LowerCase(stem);
}

// The entry's line: stem, a blank, extension, then size or <DIR> and the date. A long stem is
// written whole, and the extension follows a blank after it.
std::string EntryLine(const ListedEntry& entry, bool is_menu_file) {
  const auto [stem, extension] = dos::SplitExtension(entry.name);
  std::string line = is_menu_file ? PaddedTo(ListedStem(stem), kStemWidth) + " MDF"
                                  : PaddedTo(UpperCase(stem), kStemWidth) + " " +
                                        PaddedTo(UpperCase(extension), kExtensionWidth);
  line +=
      entry.is_directory ? std::string("    <DIR>     ") : RightAligned(Grouped(entry.size), 14);
  line += " " + DateAndTime(entry.modified);
  return line;
}

bool IsMenuFile(const ListedEntry& entry) {
  const auto [stem, extension] = dos::SplitExtension(entry.name);
  return entry.is_regular && UpperCase(extension) == "MDF" && GivesItsOwnName(stem);
}

}  // namespace

void FormatDosListing(std::vector<ListedEntry> entries, const std::filesystem::path& directory,
                      std::uintmax_t free_bytes,
                      const std::function<void(const std::string&)>& write) {
  // Every line but a menu file's must give the column rule nothing: a heading or another entry
  // with "MDF" in it is left out.
  auto add_other = [&write](const std::string& line) {
    if (!ListedMenuName(line)) write(line);
  };
  add_other("");
  add_other(" Volume in drive C has no label");
  add_other(" Directory of " + directory.string());
  add_other("");
  SortAsListed(entries);
  std::size_t files = 0;
  std::uintmax_t bytes = 0;
  for (const ListedEntry& entry : entries) {
    if (!IsListed(entry.name)) continue;
    if (IsMenuFile(entry)) {
      if (entry.reached_by_dos_name) write(EntryLine(entry, true));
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
  add_other(RightAligned(Grouped(free_bytes), 33) + " bytes free");
}

}  // namespace zormel::run
