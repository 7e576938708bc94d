#include "files/name_resolver.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "dos/dos_name_characters.hpp"
#include "dos/errno_map.hpp"
#include "dos/failure.hpp"
#include "dos/file_extension.hpp"
#include "dos/text_ops.hpp"

namespace zormel::files {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using dos::FileOperation;
using dos::Find;
using dos::IsRefusedInDosName;
using dos::LowerCase;
using dos::SplitExtension;
using dos::SystemFailure;
using dos::UpperCase;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperCase(char c) { return c >= 'A' && c <= 'Z'; }

// A drive letter may lead a whole name, never the file name after its directories.
enum class Drive { kMayLead, kNone };

void CheckName(std::string_view name, Drive drive = Drive::kMayLead) {
  if (name.empty()) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool drive_colon =
        drive == Drive::kMayLead && c == ':' && i == 1 && IsAsciiLetter(name[0]);
    if (IsRefusedInDosName(c) && !drive_colon) throw Failure(ErrorNumber::kBadFileName);
  }
}

std::string ToLinuxPath(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The kernel's protected_symlinks rule, kept whether or not the system has it on: in a
// directory that others may write to and that has the sticky bit (/tmp), a link is followed only
// when it belongs to this user or to the directory's owner. Anyone else's link there could aim
// at a file of this user's that its owner can never have meant as a menu file.
bool MayFollow(const std::filesystem::path& link, const struct stat& link_status) {
  const std::filesystem::path parent = link.parent_path();
  struct stat directory {};
  if (::stat(parent.empty() ? "." : parent.c_str(), &directory) != 0) return false;
  const bool shared_and_sticky =
      (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared_and_sticky || link_status.st_uid == ::geteuid() ||
         link_status.st_uid == directory.st_uid;
}

// The file a symbolic link finally points to, every link on the way resolved and checked by
// MayFollow (error 75, as the kernel's EACCES, for one that may not be followed). Nothing for a
// dangling link or a loop.
std::optional<std::filesystem::path> FinalTarget(const std::filesystem::path& link) {
  constexpr int kMostLinks = 40;  // as the kernel's own limit
  std::filesystem::path at = link;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat status {};
    if (::lstat(at.c_str(), &status) != 0) return std::nullopt;
    if (!S_ISLNK(status.st_mode)) {
      const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(at.c_str(), nullptr),
                                                              &::free);
      if (!resolved) return std::nullopt;
      return std::filesystem::path(resolved.get());
    }
    if (!MayFollow(at, status)) throw SystemFailure(EACCES, FileOperation::kOpenForReading);
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) return std::nullopt;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return std::nullopt;
}

// The case of the extension's letters decides; an extension without letters (###) takes the
// case of the stem. Only a name in lower case alone counts as lower case.
bool HasLowerCaseExtension(std::string_view name) {
  const auto [stem, extension] = SplitExtension(name);
  const std::string_view cased =
      std::any_of(extension.begin(), extension.end(), IsAsciiLetter) ? extension : stem;
  return std::any_of(cased.begin(), cased.end(), IsLowerCase) &&
         std::none_of(cased.begin(), cased.end(), IsUpperCase);
}

}  // namespace

bool NameResolver::Exists(const std::filesystem::path& path) {
  return StatusOfEntry(handles_.EntryOf(path), AT_SYMLINK_NOFOLLOW).has_value();
}

bool NameResolver::IsDirectory(const std::filesystem::path& path) {
  const auto status = StatusOfEntry(handles_.EntryOf(path), 0);
  return status && S_ISDIR(status->st_mode);
}

bool NameResolver::IsSymbolicLink(const std::filesystem::path& path) {
  const auto status = StatusOfEntry(handles_.EntryOf(path), AT_SYMLINK_NOFOLLOW);
  return status && S_ISLNK(status->st_mode);
}

DirectoryEntry NameResolver::EntryOf(const std::filesystem::path& path) {
  return handles_.EntryOf(path);
}

int NameResolver::HandleOf(const std::filesystem::path& directory) {
  return handles_.HandleOf(directory);
}

void NameResolver::ForgetDirectories() {
  // The directories read through the handles.
  dos_directories_.clear();
  handles_.Forget();
}

std::string NameResolver::MenuKey(const std::filesystem::path& directory, std::string_view stem) {
  return directory.string() + '/' + UpperCase(stem);
}

DosDirectory& NameResolver::DosDirectoryAt(const std::filesystem::path& directory) {
  return dos_directories_.try_emplace(directory, handles_, directory).first->second;
}

NameResolver::Parts NameResolver::Split(std::string_view name) {
  const bool as_spelt = directories_ == Directories::kAsSpelt;
  if (as_spelt && name.empty()) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  if (!as_spelt) CheckName(name);
  const std::filesystem::path wanted(ToLinuxPath(name));
  std::filesystem::path directory = wanted.is_absolute() ? wanted.root_path() : "";
  std::vector<std::string> parts;
  for (const auto& part : wanted.relative_path()) {
    if (!part.empty()) parts.push_back(part.string());
  }
  if (parts.empty()) return {directory, "."};
  if (as_spelt) CheckName(parts.back(), Drive::kNone);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) directory = DirectoryPart(directory, parts[i]);
  return {directory, parts.back()};
}

std::filesystem::path NameResolver::DirectoryPart(const std::filesystem::path& directory,
                                                  const std::string& part) {
  const std::optional<std::filesystem::path> found =
      directories_ == Directories::kAsSpelt ? directory / part : LocateIn(directory, part).entry;
  if (!found || !IsDirectory(*found)) throw Failure(ErrorNumber::kPathNotFound);
  return *found;
}

bool NameResolver::HasTwin(const MenuFile& menu_file) {
  return DosDirectoryAt(menu_file.directory).SpellingsOf(menu_file.file_name).size() > 1;
}

LocatedFile NameResolver::LocateIn(const std::filesystem::path& directory,
                                   const std::string& name) {
  std::optional<std::string> reached = DosDirectoryAt(directory).EntryReachedBy(name);
  if (!reached) return {std::nullopt, directory / name};
  return {directory / *reached, directory / name};
}

std::optional<std::string> NameResolver::LinuxSpelling(std::string_view argument,
                                                       std::string_view extension) {
  const std::filesystem::path path(argument);
  const std::string file = path.filename().string();
  if (file.empty() || file == "." || file == "..") return std::nullopt;
  const std::filesystem::path directory = path.parent_path();
  if (Find(1, UpperCase(file), extension) > 0) {
    if (!Exists(path)) return std::nullopt;
    return std::string(argument);
  }
  std::vector<std::string> spellings =
      DosDirectoryAt(directory).SpellingsOf(file + std::string(extension));
  std::erase_if(spellings,
                [&file](const std::string& spelling) { return !spelling.starts_with(file); });
  if (spellings.size() != 1) return std::nullopt;
  return std::string(argument) + spellings.front().substr(file.size());
}

LocatedFile NameResolver::Locate(std::string_view name) {
  const Parts parts = Split(name);
  const auto [stem, extension] = SplitExtension(parts.name);
  if (!menu_file_ || menu_file_->key != MenuKey(parts.directory, stem)) {
    return LocateIn(parts.directory, parts.name);
  }
  MenuFile& model = *menu_file_;
  auto first = model.names.find(UpperCase(parts.name));
  if (first == model.names.end()) {
    std::string spelt = model.stem;
    if (!extension.empty()) {
      spelt += '.';
      spelt += model.lower_case_extension ? LowerCase(extension) : std::string(extension);
    }
    LocatedFile found = LocateIn(model.directory, spelt);
    // An entry spelt otherwise may as well be the twin's as the menu file's.
    if (found.entry && *found.entry != found.new_path && HasTwin(model)) found.entry.reset();
    first = model.names.emplace(UpperCase(parts.name), std::move(found)).first;
  }
  // The same place as the first time: what the program made there, else the entry found then.
  const LocatedFile& then = first->second;
  if (Exists(then.new_path)) return {then.new_path, then.new_path};
  if (then.entry && Exists(*then.entry)) return then;
  return {std::nullopt, then.new_path};
}

LocatedFile NameResolver::LocateMenuFile(std::string_view name) {
  const Parts parts = Split(name);
  const std::string_view stem = SplitExtension(parts.name).first;
  menu_file_.reset();
  LocatedFile found = LocateIn(parts.directory, parts.name);
  if (!found.entry) return found;
  std::filesystem::path file = *found.entry;
  if (IsSymbolicLink(file)) {
    auto target = FinalTarget(file);
    if (!target) return found;
    file = std::move(*target);
  }
  const std::string file_name = file.filename().string();
  menu_file_ = MenuFile{MenuKey(parts.directory, stem),
                        file.parent_path(),
                        std::string(SplitExtension(file_name).first),
                        HasLowerCaseExtension(file_name),
                        file_name,
                        {}};
  menu_file_->names.emplace(UpperCase(parts.name), LocatedFile{file, file});
  return {file, file};
}

void NameResolver::Added(const std::filesystem::path& path) {
  const auto directory = dos_directories_.find(path.parent_path());
  if (directory != dos_directories_.end()) directory->second.Added(path.filename().string());
}

void NameResolver::Removed(const std::filesystem::path& path) {
  const auto directory = dos_directories_.find(path.parent_path());
  if (directory != dos_directories_.end()) directory->second.Removed(path.filename().string());
}

}  // namespace zormel::files
