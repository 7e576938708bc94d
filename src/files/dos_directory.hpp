#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/directory_handles.hpp"
#include "files/directory_index.hpp"

namespace zormel::files {

// One Linux directory as DOS names reach its entries. A name is matched as DOS matched it,
// without regard to the case of ASCII letters, while the spelling on disk is kept: it reaches the
// entry spelt exactly so, else the one entry that differs from it only in case. Entries that
// differ only in case (twins) are never taken for one another: of several twins none spelt
// exactly so, the name reaches none. Names are bytes: ASCII letters match in either case, every
// other byte only itself.
class DosDirectory {
 public:
  // The directory at `path` ("" for the current one), looked at through `handles`, which must
  // outlive it.
  DosDirectory(DirectoryHandles& handles, std::filesystem::path path);

  struct Reached {
    std::string name;
    // The entry itself as the look that found it saw it; nothing for "." and "..", which reach
    // themselves without a look.
    std::optional<struct stat> status;
  };
  // The entry the file name `name` reaches, each entry looked at with `look`; "." and ".." reach
  // themselves. The directory is read only when no entry is spelt exactly so, and then kept
  // (DirectoryIndex).
  std::optional<Reached> EntryReachedBy(const std::string& name,
                                        const EntryLook& look = LookAtEntry);

  // Every entry whose name is `name` but for case, the exact spelling included. Empty when the
  // directory cannot be read.
  std::vector<std::string> SpellingsOf(std::string_view name);

  struct Entry {
    std::string name;
    // Whether some DOS name, which is in upper case, reaches it.
    bool reached_by_dos_name = false;
  };
  // Every entry, "." and ".." included, read afresh. The errors of opening the directory as
  // opening for reading, those of reading it as reading.
  std::vector<Entry> Scan();

  // The program itself made or removed the entry `name`.
  void Added(std::string_view name) { index_.Added(name); }
  void Removed(std::string_view name) { index_.Removed(name); }
  void Renamed(std::string_view from, std::string_view to) { index_.Renamed(from, to); }

 private:
  std::optional<struct stat> LookAt(const std::string& name, const EntryLook& look);

  DirectoryHandles& handles_;
  std::filesystem::path path_;
  DirectoryIndex index_;
};

}  // namespace zormel::files
