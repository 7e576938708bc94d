/*
 * Caches a directory's entries, grouped by upper-cased name, so that lookups regardless of case
 * need not list it each time. SpellingsOf goes through Refresh, which lists again when the
 * directory's stamp has changed. After its own changes the program calls Added or Removed, which
 * correct the cache and take a new stamp.
 */
#include "rewrite/textfile/directory_index.hpp"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "rewrite/textfile/text_ops.hpp"

namespace zormel::rewrite::textfile {

bool DirectoryIndex::Stamp::operator==(const Stamp& other) const {
  // Both times count: a program can set the modification time back, but doing so moves the change
  // time.
  return device == other.device && inode == other.inode &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

DirectoryIndex::DirectoryIndex(std::filesystem::path directory)
    : directory_(directory.empty() ? "." : std::move(directory)) {}

std::optional<DirectoryIndex::Stamp> DirectoryIndex::CurrentStamp() const {
  struct stat status {};
  if (::stat(directory_.c_str(), &status) != 0) return std::nullopt;
  return Stamp{status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
}

void DirectoryIndex::Refresh() {
  std::optional<Stamp> now = CurrentStamp();
  if (stamp_ && now && *stamp_ == *now) return;
  spellings_.clear();
  // With the stamp gone, a listing that cannot be opened leaves the index empty, and the next
  // lookup tries again.
  stamp_.reset();
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory_.c_str()), ::closedir);
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    // menu.mdf and Menu.Mdf both land under MENU.MDF.
    if (name != "." && name != "..") spellings_[UpperCase(name)].emplace_back(name);
  }
  // Taken before the read: a change while it ran is seen at the next lookup.
  stamp_ = now;
}

void DirectoryIndex::Restamp() {
  if (!stamp_) return;
  stamp_ = CurrentStamp();
  if (!stamp_) spellings_.clear();
}

std::vector<std::string> DirectoryIndex::SpellingsOf(std::string_view name) {
  Refresh();
  const auto found = spellings_.find(UpperCase(name));
  return found == spellings_.end() ? std::vector<std::string>{} : found->second;
}

void DirectoryIndex::Added(std::string_view name) {
  // Without a stamp there is no listing to correct; the next lookup reads the directory anyway.
  if (!stamp_) return;
  auto& spellings = spellings_[UpperCase(name)];
  if (std::find(spellings.begin(), spellings.end(), name) == spellings.end()) {
    spellings.emplace_back(name);
  }
  Restamp();
}

void DirectoryIndex::Removed(std::string_view name) {
  if (!stamp_) return;
  const auto found = spellings_.find(UpperCase(name));
  if (found != spellings_.end()) {
    // Only this exact spelling goes; removing menu.mdf leaves MENU.MDF findable.
    std::erase(found->second, std::string(name));
    if (found->second.empty()) spellings_.erase(found);
  }
  Restamp();
}

}  // namespace zormel::rewrite::textfile
