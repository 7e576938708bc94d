/*
 * Answers which spellings of a name a directory holds by binary search over offsets into one
 * packed string of names. A lookup first compares the directory's stamp with the stored one and
 * reads the directory again if they differ. The program's own changes edit the names in place and
 * then take the new stamp, which spares that reading.
 */
#include "files/directory_index.hpp"

#include <algorithm>
#include <utility>

#include "dos/failure.hpp"
#include "dos/text_ops.hpp"
#include "files/read_directory.hpp"

namespace zormel::files {

using dos::Failure;
using dos::LessIgnoringCase;

bool DirectoryIndex::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

std::optional<DirectoryIndex::Stamp> DirectoryIndex::CurrentStamp() const {
  struct stat status {};
  if (::fstatat(directory_, ".", &status, 0) != 0) return std::nullopt;
  return Stamp{status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
}

// The view ends at the NUL and is valid only until names_ grows or is replaced.
std::string_view DirectoryIndex::NameAt(std::size_t offset) const { return names_.data() + offset; }

void DirectoryIndex::Forget() {
  stamp_.reset();
  names_.clear();
  names_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
  removed_bytes_ = 0;
}

void DirectoryIndex::Refresh() {
  std::optional<Stamp> now = CurrentStamp();
  // Without a stamp on either side nothing proves the names current, so the directory is read.
  if (stamp_ && now && *stamp_ == *now) return;
  Forget();
  try {
    ReadDirectory(directory_, [this](std::string_view name) {
      if (name == "." || name == "..") return;
      order_.push_back(names_.size());
      names_.append(name).push_back('\0');
    });
  } catch (const Failure&) {
    // Names from a read cut short could make a twin look like the only spelling.
    Forget();
    return;
  }
  std::ranges::sort(order_, LessIgnoringCase,
                    [this](std::size_t offset) { return NameAt(offset); });
  // Taken before the read: a change while it ran is seen at the next lookup.
  stamp_ = now;
}

void DirectoryIndex::Restamp() {
  if (!stamp_) return;
  stamp_ = CurrentStamp();
  // Names without a stamp cannot be checked, so they are dropped and the next lookup reads afresh.
  if (!stamp_) Forget();
}

// Needs order_ sorted by the same comparison. The iterators do not survive a change to order_.
std::pair<std::vector<std::size_t>::iterator, std::vector<std::size_t>::iterator>
DirectoryIndex::EntriesLike(std::string_view name) {
  const auto first = std::lower_bound(order_.begin(), order_.end(), name,
                                      [this](std::size_t offset, std::string_view key) {
                                        return LessIgnoringCase(NameAt(offset), key);
                                      });
  const auto last =
      std::upper_bound(first, order_.end(), name, [this](std::string_view key, std::size_t offset) {
        return LessIgnoringCase(key, NameAt(offset));
      });
  return {first, last};
}

std::vector<std::string> DirectoryIndex::SpellingsOf(std::string_view name) {
  Refresh();
  const auto [first, last] = EntriesLike(name);
  std::vector<std::string> spellings;
  for (auto at = first; at != last; ++at) spellings.emplace_back(NameAt(*at));
  return spellings;
}

void DirectoryIndex::Insert(std::string_view name) {
  const auto [first, last] = EntriesLike(name);
  // A rename over a standing name must not list it twice; spellings that differ in case are
  // separate entries. Inserting at `last` keeps the order.
  if (std::none_of(first, last, [&](std::size_t offset) { return NameAt(offset) == name; })) {
    order_.insert(last, names_.size());
    names_.append(name).push_back('\0');
  }
}

void DirectoryIndex::Erase(std::string_view name) {
  const auto [first, last] = EntriesLike(name);
  const auto found =
      std::find_if(first, last, [&](std::size_t offset) { return NameAt(offset) == name; });
  if (found != last) {
    removed_bytes_ += name.size() + 1;
    // The offset must go before compaction, which copies whatever order_ still refers to.
    order_.erase(found);
    CompactIfWasteful();
  }
}

void DirectoryIndex::Added(std::string_view name) {
  // With no stamp there is nothing to update; the next lookup reads the directory anyway.
  if (!stamp_) return;
  Insert(name);
  Restamp();
}

void DirectoryIndex::Removed(std::string_view name) {
  if (!stamp_) return;
  Erase(name);
  Restamp();
}

void DirectoryIndex::Renamed(std::string_view from, std::string_view to) {
  if (!stamp_) return;
  Erase(from);
  Insert(to);
  // One change of the directory, one new stamp.
  Restamp();
}

void DirectoryIndex::CompactIfWasteful() {
  // With 100 bytes held, 24 removed ones are left alone (96 < 100), while 25 trigger the copy.
  if (removed_bytes_ * 4 < names_.size()) return;
  std::string kept;
  kept.reserve(names_.size() - removed_bytes_);
  for (std::size_t& offset : order_) {
    const std::string_view name = NameAt(offset);
    // Offsets are rewritten in place while `name` still points into the old names_, which is
    // replaced only after the loop.
    offset = kept.size();
    kept.append(name).push_back('\0');
  }
  names_ = std::move(kept);
  removed_bytes_ = 0;
}

}  // namespace zormel::files
