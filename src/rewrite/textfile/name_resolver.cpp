/*
 * Finds the Linux file a DOS name means. Locate checks the name, turns it into a path and walks it
 * part by part with FindEntry, so that the result carries the spelling on disk. When the last part
 * is found, RememberSpelling keeps its case as a model under its directory and stem; when it is
 * not, SpellNewName uses such a model for the file to be made. Results therefore depend on earlier
 * lookups by the same resolver.
 */
#include "rewrite/textfile/name_resolver.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "rewrite/textfile/failure.hpp"
#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite::textfile {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperCase(char c) { return c >= 'A' && c <= 'Z'; }

void CheckName(std::string_view name) {
  if (name.empty()) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  constexpr std::string_view kForbidden = "\"+,:;<=>[]|*?";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // C:MENU.MDF passes; 1:MENU.MDF and AB:MENU.MDF are refused.
    const bool drive_colon = c == ':' && i == 1 && IsAsciiLetter(name[0]);
    if (static_cast<unsigned char>(c) < 32 ||
        (kForbidden.find(c) != std::string_view::npos && !drive_colon)) {
      throw Failure(ErrorNumber::kBadFileName);
    }
  }
}

std::string ToLinuxPath(std::string_view name) {
  // CheckName has run before, so a colon in second place can only follow a drive letter.
  // C:\MENUS\A.MDF becomes /MENUS/A.MDF, and C:A.MDF becomes the relative A.MDF.
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

bool EntryExists(const std::filesystem::path& path) {
  struct stat status {};
  // lstat counts a symbolic link whose target is gone as an existing entry.
  return lstat(path.c_str(), &status) == 0;
}

// The entry of `directory` that `name` means: spelt exactly so, else the first (in byte order)
// of those that differ from it only in case.
std::optional<std::string> FindEntry(const std::filesystem::path& directory,
                                     std::string_view name) {
  // An exact match needs no listing, so it is found even in a directory that may be searched but
  // not read.
  if (name == "." || name == ".." || EntryExists(directory / name)) return std::string(name);
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(
      opendir(directory.empty() ? "." : directory.c_str()), closedir);
  if (!listing) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view candidate = entry->d_name;
    // Keeping the smallest makes the choice independent of the listing's order: of menu.mdf and
    // Menu.Mdf, Menu.Mdf wins, since capitals sort before small letters.
    if (EqualIgnoringCase(candidate, name) && (!found || candidate < *found)) {
      found = std::string(candidate);
    }
  }
  return found;
}

bool IsDirectory(const std::filesystem::path& path) {
  struct stat status {};
  // stat follows links, so a link to a directory serves as a directory part.
  return stat(path.empty() ? "." : path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A leading dot starts no extension: .profile is all stem, while a.b.c splits into a.b and c.
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// The directory is not upper-cased, because Locate has already spelt its parts as on disk and
// directories differing in case are different ones.
std::string SpellingKey(const std::filesystem::path& directory, std::string_view stem) {
  return directory.string() + '/' + UpperCase(stem);
}

}  // namespace

LocatedFile NameResolver::Locate(std::string_view name) {
  CheckName(name);
  const std::filesystem::path wanted(ToLinuxPath(name));
  std::filesystem::path directory = wanted.is_absolute() ? wanted.root_path() : "";
  const std::filesystem::path relative = wanted.relative_path();
  std::vector<std::string> parts;
  for (const auto& part : relative) {
    // A trailing separator yields an empty part; dropping it makes menus/ mean menus.
    if (!part.empty()) parts.push_back(part.string());
  }
  if (parts.empty()) return {directory.empty() ? "." : directory, true};

  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto entry = FindEntry(directory, parts[i]);
    // Checked at every step, so a plain file in the middle of a path is refused like a missing
    // directory.
    if (!entry || !IsDirectory(directory / *entry)) throw Failure(ErrorNumber::kPathNotFound);
    directory /= *entry;
  }
  const std::string& last = parts.back();
  if (const auto entry = FindEntry(directory, last)) {
    RememberSpelling(directory, *entry);
    return {directory / *entry, true};
  }
  return {directory / SpellNewName(directory, last), false};
}

std::string NameResolver::SpellNewName(const std::filesystem::path& directory,
                                       std::string_view name) const {
  const auto [stem, extension] = SplitExtension(name);
  const auto model = spellings_.find(SpellingKey(directory, stem));
  // With no file of this stem found before, the name stays as the caller spelt it.
  if (model == spellings_.end()) return std::string(name);
  std::string spelt = model->second.stem;
  if (!extension.empty()) {
    spelt += '.';
    std::string cased(extension);
    // After menu.mdf was found, MENU.WRK becomes menu.wrk. After Menu.MDF, it becomes Menu.WRK:
    // the extension is lowered on demand but never raised.
    if (model->second.lower_case_extension) {
      std::transform(cased.begin(), cased.end(), cased.begin(),
                     [](char c) { return IsUpperCase(c) ? static_cast<char>(c - 'A' + 'a') : c; });
    }
    spelt += cased;
  }
  return spelt;
}

void NameResolver::RememberSpelling(const std::filesystem::path& directory, std::string_view name) {
  const auto [stem, extension] = SplitExtension(name);
  // The case of the extension's letters decides; an extension without letters (###) takes the
  // case of the stem.
  const std::string_view cased =
      std::any_of(extension.begin(), extension.end(), IsAsciiLetter) ? extension : stem;
  const bool has_lower = std::any_of(cased.begin(), cased.end(), IsLowerCase);
  const bool has_upper = std::any_of(cased.begin(), cased.end(), IsUpperCase);
  // A later find of the same stem replaces the model. Mixed case does not count as lower: menu.###
  // gives true, Menu.### false, and so does a name without any letters.
  spellings_[SpellingKey(directory, stem)] = {std::string(stem), has_lower && !has_upper};
}

}  // namespace zormel::rewrite::textfile
