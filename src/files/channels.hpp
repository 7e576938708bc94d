#pragma once

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "files/directory_calls.hpp"
#include "files/directory_locks.hpp"
#include "files/file_identity.hpp"
#include "files/following_names.hpp"
#include "files/name_resolver.hpp"
#include "files/pending_sync.hpp"
#include "files/text_reader.hpp"
#include "files/text_writer.hpp"

namespace zormel::files {

// The DOS runtime's file channels 1 to 255 over Linux files. Names are DOS names (see
// NameResolver); every failure is raised as the runtime's error number. "The same file" is the
// same device and inode, whatever names lead to it.
class Channels {
 public:
  // lock_patience: how long LockDirectoryFor waits for another run (see DirectoryLocks).
  Channels(DirectoryCalls& directory_calls, std::chrono::milliseconds lock_patience);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // The names that follow the file opened last with followers, set aside while another file
  // leads them, and put back; see NameResolver.
  using Leader = std::optional<NameResolver::Leader>;
  Leader TakeLeader() { return names_.TakeLeader(); }
  void PutBackLeader(Leader leader) { names_.PutBackLeader(std::move(leader)); }

  // How the names given from now on take the directories before their file names.
  void TakeDirectories(NameResolver::Directories directories) {
    names_.TakeDirectories(directories);
  }
  // The file a command-line argument is spelt as, if there is one: see NameResolver.
  std::optional<std::string> LinuxSpelling(std::string_view argument, std::string_view extension) {
    return names_.LinuxSpelling(argument, extension);
  }

  // Error 52 for a channel outside 1 to 255, 55 when it is open; then the name's errors; 53 for a
  // missing file, 76 for a missing directory, 75 for a directory, a FIFO, a device or a socket
  // (only regular files are read, so that nothing can hang the open) or a refused access. With
  // followers, the file leads the names they tell (see NameResolver::LocateLeader).
  void OpenForReading(std::string_view name, int channel,
                      const FollowingNames* followers = nullptr);
  // Makes a new file and opens it: whatever regular file or symbolic link stands at the name is
  // removed first (a link itself, never what it points to), then the file is created exclusively,
  // without following links; nothing that exists is ever written into. As OpenForReading; 55
  // when the file at the name is open on another channel; 75 for a directory, FIFO, device or
  // socket at the name, which is left as it is; 67 when no file can be made. With like_channel,
  // the new file takes the permission bits, owner and group of the file open there (as far as
  // the system lets it; a group it cannot keep gets no permissions), plus the owner's write bit;
  // until then it is readable by its owner alone.
  void OpenForWriting(std::string_view name, int channel,
                      std::optional<int> like_channel = std::nullopt);
  // How files opened for writing from now on are closed: kDurable (the start) or kThrowaway for
  // a run whose work file is thrown away.
  void set_written_files(Durability durability) { written_files_ = durability; }
  // The file open on the channel, as it was when it was opened. Error 52 when the channel is not
  // open.
  FileIdentity IdentityOf(int channel) const;
  const struct stat& StatusOf(int channel) const;
  // What the name leads to now, the entry itself; nothing when it leads nowhere. The name's errors.
  std::optional<struct stat> StatusAt(std::string_view name);

  // Locks the directory the name lies in (for a leader, with followers as OpenForReading, the
  // directory of the file a link points to) until ReleaseDirectoryLocks or CloseAll, so that no
  // other run of the program works there meanwhile; see DirectoryLocks (error 70 when another
  // run keeps it too long). A name that leads to no directory locks nothing: opening it fails in
  // its own way.
  void LockDirectoryFor(std::string_view name, const FollowingNames* followers = nullptr);
  // Makes the renames durable first, since the next run in the directory builds on them.
  void ReleaseDirectoryLocks() noexcept;

  // Error 54 for a channel open for writing; the errors of a failed read.
  bool AtEndOfFile(int channel);
  // Error 62 for a channel open for writing or at its end; see TextReader. The line stays
  // valid until the channel is asked again (AtEndOfFile or ReadTextLine) or closed.
  std::string_view ReadTextLine(int channel);
  // How many lines ReadTextLine has handed out since the channel was opened: the number of the
  // line read last. 0 for a channel that is not open for reading.
  int LinesRead(int channel) const;
  // Error 54 for a channel open for reading; see TextWriter (61 for a full disk).
  void WriteTextLine(int channel, std::initializer_list<std::string_view> parts);

  // The reader or the writer behind a channel, for a pass over many lines that looks its channel
  // up once; valid until the channel is closed. The channel's errors of AtEndOfFile (54 for a
  // channel open for writing) and of WriteTextLine (54 for one open for reading).
  TextReader& ReaderOf(int channel);
  TextWriter& WriterOf(int channel);

  // Closes the channels from the last listed to the first; channels not open are passed over.
  // A file open for writing is written out and made durable first (the errors of WriteTextLine).
  void CloseChannels(std::initializer_list<int> channels);
  // Closes a channel open for writing as CloseChannels does, except that the file is made
  // durable and closed by the sync handed back, while the caller goes on. Error 52 when the
  // channel is not open, 54 for one open for reading; the errors of writing out what waits.
  std::unique_ptr<PendingSync> CloseLeavingSync(int channel);
  // Closes every channel at the end of the run, writing out what waits; failures are dropped,
  // since the end has nobody left to report them to.
  void CloseAll() noexcept;

  // Whether the regular files at the two names hold the same bytes, read afresh; false when
  // either leads to none or cannot be read. The names' errors.
  bool HoldSameBytes(std::string_view one, std::string_view other);

  // Deletes the file: 53 when there is none (a directory is none), 55 when it is open on a
  // channel, 75 when it has no write permission or the system refuses as access denied.
  void DeleteFiles(std::string_view name);
  // Renames old to new, never over an existing file (58); 53 when old is missing, 55 when either
  // is open on a channel, 74 across file systems, 5 for other refusals. Where the file system
  // cannot refuse an existing name itself, a plain rename follows a look that nothing stands
  // there, which the directory's lock keeps true against other runs. The directory is made
  // durable by MakeRenamesDurable, at the latest by CloseAll.
  void RenameFile(std::string_view old_name, std::string_view new_name);
  // A last look at the file a move takes the name from, by its status (lstat): whether it may
  // go.
  using LastLook = std::function<bool(const struct stat&)>;
  // Renames old to new in one step, whatever stands at new, so that the name never leads
  // nowhere. 53 when old is missing, 55 when it is open on a channel; the errors of a rename.
  // With a last look, where the file system can swap two names in one step, the file at new is
  // swapped to old and looked at there, where nobody reaches it by its own name any more, and
  // only then removed; it is kept too while another program holds it open for writing, where
  // the system tells (see WritersWatch). When it is kept, the two are swapped back and false
  // comes back, each file under its own name again. Without such a swap (FAT, FUSE, NFS), the
  // plain rename: true.
  bool MoveOver(std::string_view old_name, std::string_view new_name,
                const LastLook& last_look = {});
  // DeleteFiles(new_name) and RenameFile(old_name, new_name) in one step (MoveOver): first
  // DeleteFiles' refusals of what stands at new (53, 55, 75), then MoveOver.
  bool ReplaceFile(std::string_view old_name, std::string_view new_name,
                   const LastLook& last_look = {});
  // Gives the file a second name, never over an existing one (58). False, nothing done, where
  // the file system has no hard links; otherwise the errors of RenameFile.
  bool LinkFile(std::string_view old_name, std::string_view new_name);
  // Takes back a second name that LinkFile gave, whatever the file's permissions; the errors of
  // a delete.
  void RemoveLink(std::string_view name);
  // Makes the directories of the renames so far durable (fsync), so that many renames share one
  // sync. Nothing to report: the renames have happened either way.
  void MakeRenamesDurable() noexcept;

 private:
  struct OpenFile;

  OpenFile& FreeChannel(int channel);
  // A leader with followers, else any file.
  LocatedFile Locate(std::string_view name, const FollowingNames* followers);
  const OpenFile& ChannelInUse(int channel) const;
  OpenFile& ChannelInUse(int channel);
  // The located entry itself, not what a link at it points to: as the look that found it saw
  // it, else looked at now. Nothing when there is no entry.
  std::optional<struct stat> EntryStatus(const LocatedFile& located);
  // Whether the file of that status is open on a channel; false for none.
  bool IsOpenOnAnyChannel(const std::optional<struct stat>& status) const;
  // Removes what stands where a new file is to be made, or refuses (see OpenForWriting).
  void ClearWayFor(const LocatedFile& located);

  // The entry at the name for DeleteFiles and ReplaceFile: 53, 55 and 75 as there.
  std::filesystem::path DeletableEntry(std::string_view name);
  // Removes the entry itself; the errors of a delete.
  void RemoveEntry(const std::filesystem::path& entry);
  // MoveOver by swapping the two names, for the look at what was swapped out; nothing when the
  // file system cannot swap them or nothing stands at `to` by now.
  std::optional<bool> SwapOver(const DirectoryEntry& from, const DirectoryEntry& to,
                               const LastLook& last_look);
  // Records a rename's new entry and the directories to make durable.
  void Renamed(const std::filesystem::path& from, const std::filesystem::path& to);

  DirectoryCalls& directory_calls_;
  NameResolver names_;
  DirectoryLocks locks_;
  std::array<std::unique_ptr<OpenFile>, 256> channels_;
  std::set<std::filesystem::path> directories_to_sync_;
  Durability written_files_ = Durability::kDurable;
};

}  // namespace zormel::files
