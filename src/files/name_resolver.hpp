#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "files/directory_handles.hpp"
#include "files/dos_directory.hpp"
#include "files/following_names.hpp"

namespace zormel::files {

struct LocatedFile {
  // The entry the name leads to, if there is one.
  std::optional<std::filesystem::path> entry;
  // Where a file of that name is made (created, or renamed to) when it has no entry.
  std::filesystem::path new_path;
  // The entry itself as the look that found it saw it, for the rest of the same operation;
  // nothing where the entry was taken without a look ("." and "..", the file a link points to).
  std::optional<struct stat> status;
};

// Turns a DOS file name into the Linux file it means: its file name (and, taken as DOS names, each
// directory before it) leads to the entry it reaches in its directory, as DosDirectory has it.
//
// The names that follow the file last found by LocateLeader (as its FollowingNames tell them)
// are spelt like it, lie beside the file it is, and from then on keep leading to what they led
// to first or to what the program made under them. Beside a case twin of the leader they lead
// only to entries spelt exactly like it.
class NameResolver {
 public:
  // The leading file and the names that follow it.
  struct Leader {
    const FollowingNames* followers;
    // The directory and the family of the name that found it.
    std::string key;
    std::filesystem::path directory;
    // The leader's own name in its directory.
    std::string file_name;
    // Where a name led the first time: its entry then, and where it is made.
    struct FirstPlace {
      std::optional<std::filesystem::path> entry;
      std::filesystem::path new_path;
    };
    // Each name's, upper-cased.
    std::unordered_map<std::string, FirstPlace> names;
  };

  // How the directories before the file name are taken.
  enum class Directories {
    // As DOS names, like the file name: checked, and matched without regard to case.
    kDosNames,
    // As the Linux directories they are, spelt exactly so and never checked: the names of the
    // command line.
    kAsSpelt,
  };
  // kDosNames until told otherwise.
  void TakeDirectories(Directories directories) { directories_ = directories; }

  // Checks the name as DOS did: error 52 for an empty name; error 64 for a byte below 32, the
  // double quote, one of "+,:;<=>[]|" (a colon is allowed right after a drive letter) or a
  // wildcard (with kAsSpelt directories, the file name alone is checked). A drive letter is
  // dropped, "\" separates directories like "/"; error 76 when a directory part leads to no
  // directory. The file name's entries are looked at with `look`.
  LocatedFile Locate(std::string_view name, const EntryLook& look = LookAtEntry);

  // The Linux name a command-line argument is, when a file is spelt so: the argument itself
  // when its file name holds `extension` (in upper case, such as ".TXT") in any case, else the
  // argument with the one extension `extension`, in whatever case, that a file of exactly that
  // stem has. Nothing when no file (or more than one) is spelt so; nothing is checked or raised
  // here.
  std::optional<std::string> LinuxSpelling(std::string_view argument, std::string_view extension);

  // Locate for a leading file, looked up afresh, which the names `followers` tell follow from
  // now on (`followers` must outlive that). A symbolic link stands for the file it finally points
  // to: the followers lie beside that file, and the link stays. In a sticky directory that others
  // may write to, a link is followed only when it belongs to this user or to the directory's
  // owner, as the kernel's protected_symlinks rule has it: error 75 for any other.
  LocatedFile LocateLeader(std::string_view name, const FollowingNames& followers);

  // The entry at `path` (a path this resolver gave) relative to a handle on its directory, opened
  // when the resolver first looked there; see DirectoryHandles.
  DirectoryEntry EntryOf(const std::filesystem::path& path);
  int HandleOf(const std::filesystem::path& directory);
  // Names given later look their directories up afresh, as they stand by then.
  void ForgetDirectories();

  // The leader and the names that follow it, set aside while another file leads, and put back.
  std::optional<Leader> TakeLeader() { return std::exchange(leader_, std::nullopt); }
  void PutBackLeader(std::optional<Leader> leader) { leader_ = std::move(leader); }

  // The program itself made or removed the entry at `path`, or renamed `from` to `to`.
  void Added(const std::filesystem::path& path);
  void Removed(const std::filesystem::path& path);
  void Renamed(const std::filesystem::path& from, const std::filesystem::path& to);

 private:
  struct Parts {
    std::filesystem::path directory;
    std::string name;
  };

  Parts Split(std::string_view name);
  bool Exists(const std::filesystem::path& path);
  bool IsDirectory(const std::filesystem::path& path);
  // The entry `name` reaches in the directory.
  LocatedFile LocateIn(const std::filesystem::path& directory, const std::string& name,
                       const EntryLook& look = LookAtEntry);
  // Whether another entry differs from the leader only in case: the names that follow it are
  // then taken only as they are spelt.
  bool HasTwin(const Leader& leader);
  // The directory that a part of a name's path leads to; error 76 when it is none.
  std::filesystem::path DirectoryPart(const std::filesystem::path& directory,
                                      const std::string& part);
  DosDirectory& DosDirectoryAt(const std::filesystem::path& directory);
  static std::string KeyOf(const std::filesystem::path& directory, const FollowingNames& followers,
                           std::string_view name);

  Directories directories_ = Directories::kDosNames;
  // Before the directories, which read through the handles.
  DirectoryHandles handles_;
  std::map<std::filesystem::path, DosDirectory> dos_directories_;
  std::optional<Leader> leader_;
};

}  // namespace zormel::files
