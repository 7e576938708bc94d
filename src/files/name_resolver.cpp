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
#include "dos/text_ops.hpp"

namespace zormel::files {
namespace {

using dos::ErrorNumber;
using dos::Failure;
using dos::FileOperation;
using dos::Find;
using dos::IsAsciiLetter;
using dos::IsRefusedInDosName;
using dos::SystemFailure;
using dos::UpperCase;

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
// at a file of this user's that its owner never meant to have read or replaced.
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

}  // namespace

bool NameResolver::Exists(const std::filesystem::path& path) {
  return StatusOfEntry(handles_.EntryOf(path), AT_SYMLINK_NOFOLLOW).has_value();
}

bool NameResolver::IsDirectory(const std::filesystem::path& path) {
  const auto status = StatusOfEntry(handles_.EntryOf(path), 0);
  return status && S_ISDIR(status->st_mode);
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

std::string NameResolver::KeyOf(const std::filesystem::path& directory,
                                const FollowingNames& followers, std::string_view name) {
  return directory.string() + '/' + followers.FamilyOf(name);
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

bool NameResolver::HasTwin(const Leader& leader) {
  return DosDirectoryAt(leader.directory).SpellingsOf(leader.file_name).size() > 1;
}

LocatedFile NameResolver::LocateIn(const std::filesystem::path& directory, const std::string& name,
                                   const EntryLook& look) {
  std::optional<DosDirectory::Reached> reached =
      DosDirectoryAt(directory).EntryReachedBy(name, look);
  if (!reached) return {std::nullopt, directory / name, std::nullopt};
  return {directory / reached->name, directory / name, reached->status};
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

LocatedFile NameResolver::Locate(std::string_view name, const EntryLook& look) {
  const Parts parts = Split(name);
  if (!leader_ || leader_->key != KeyOf(parts.directory, *leader_->followers, parts.name)) {
    return LocateIn(parts.directory, parts.name, look);
  }
  Leader& leader = *leader_;
  const std::string key = UpperCase(parts.name);
  const auto first = leader.names.find(key);
  if (first == leader.names.end()) {
    LocatedFile found =
        LocateIn(leader.directory, leader.followers->SpeltLike(leader.file_name, parts.name), look);
    // An entry spelt otherwise may as well be the twin's as the leader's.
    if (found.entry && *found.entry != found.new_path && HasTwin(leader)) {
      found.entry.reset();
      found.status.reset();
    }
    leader.names.emplace(key, Leader::FirstPlace{found.entry, found.new_path});
    // Looked at just now, the exact spelling before any other: the looks below would only ask
    // the same again.
    return found;
  }
  // The same place as the first time: what the program made there, else the entry found then.
  const Leader::FirstPlace& then = first->second;
  if (auto status = look(handles_.EntryOf(then.new_path))) {
    return {then.new_path, then.new_path, status};
  }
  if (then.entry && *then.entry != then.new_path) {
    if (auto status = look(handles_.EntryOf(*then.entry))) {
      return {then.entry, then.new_path, status};
    }
  }
  return {std::nullopt, then.new_path, std::nullopt};
}

LocatedFile NameResolver::LocateLeader(std::string_view name, const FollowingNames& followers) {
  const Parts parts = Split(name);
  leader_.reset();
  LocatedFile found = LocateIn(parts.directory, parts.name);
  if (!found.entry) return found;
  std::filesystem::path file = *found.entry;
  std::optional<struct stat> status = found.status;
  // "." and ".." are found without a look.
  if (!status) status = LookAtEntry(handles_.EntryOf(file));
  if (status && S_ISLNK(status->st_mode)) {
    auto target = FinalTarget(file);
    if (!target) return found;
    file = std::move(*target);
    status.reset();
  }
  leader_ = Leader{&followers,
                   KeyOf(parts.directory, followers, parts.name),
                   file.parent_path(),
                   file.filename().string(),
                   {}};
  leader_->names.emplace(UpperCase(parts.name), Leader::FirstPlace{file, file});
  return {file, file, status};
}

void NameResolver::Added(const std::filesystem::path& path) {
  const auto directory = dos_directories_.find(path.parent_path());
  if (directory != dos_directories_.end()) directory->second.Added(path.filename().string());
}

void NameResolver::Removed(const std::filesystem::path& path) {
  const auto directory = dos_directories_.find(path.parent_path());
  if (directory != dos_directories_.end()) directory->second.Removed(path.filename().string());
}

void NameResolver::Renamed(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (from.parent_path() != to.parent_path()) {
    Removed(from);
    Added(to);
    return;
  }
  const auto directory = dos_directories_.find(to.parent_path());
  if (directory != dos_directories_.end()) {
    directory->second.Renamed(from.filename().string(), to.filename().string());
  }
}

}  // namespace zormel::files
