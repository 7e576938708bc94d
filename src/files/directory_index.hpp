#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zormel::files {

// The names of one directory by their upper-cased form, so that a name that differs from an entry
// only in case is found without reading the directory again. Read the first time it is asked, kept
// while the directory changes only by this program's own hand (which it is told of), and read
// again when the directory's change stamp moved in some other way.
class DirectoryIndex {
 public:
  // `directory` is a handle on it (see DirectoryHandles), which must outlive the index.
  explicit DirectoryIndex(int directory) : directory_(directory) {}

  // Every entry whose name is `name` but for the case of ASCII letters, the exact spelling
  // included. Empty when the directory cannot be read.
  std::vector<std::string> SpellingsOf(std::string_view name);

  // The program itself made or removed the entry `name`, or renamed `from` to `to`.
  void Added(std::string_view name);
  void Removed(std::string_view name);
  void Renamed(std::string_view from, std::string_view to);

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Stamp& other) const;
  };

  std::optional<Stamp> CurrentStamp() const;
  // Reads the directory unless what was read still stands.
  void Refresh();
  // After an own change: what was read stays valid, under the directory's new stamp.
  void Restamp();

  // The entries spelt `name` but for case, as a range of order_.
  std::pair<std::vector<std::size_t>::iterator, std::vector<std::size_t>::iterator> EntriesLike(
      std::string_view name);
  std::string_view NameAt(std::size_t offset) const;
  // The own changes to what was read, before the one Restamp after them.
  void Insert(std::string_view name);
  void Erase(std::string_view name);
  void Forget();
  // Drops the bytes of removed names once they are a quarter of all.
  void CompactIfWasteful();

  int directory_;
  std::optional<Stamp> stamp_;
  // The names packed one after another, each ended by a NUL (which no name holds): a directory of
  // thousands of entries costs little more than its names' bytes. Removed names stay until
  // CompactIfWasteful.
  std::string names_;
  std::size_t removed_bytes_ = 0;
  // Where each entry's name starts in names_, ordered by the upper-cased names.
  std::vector<std::size_t> order_;
};

}  // namespace zormel::files
