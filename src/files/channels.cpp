#include "files/channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <variant>

#include "dos/errno_map.hpp"
#include "dos/failure.hpp"
#include "dos/retry_on_interrupt.hpp"
#include "files/same_bytes.hpp"
#include "files/writers_watch.hpp"

namespace zormel::files {

using dos::ErrorNumber;
using dos::Failure;
using dos::FileOperation;
using dos::RetryOnInterrupt;
using dos::SystemFailure;

struct Channels::OpenFile {
  struct stat status {};
  std::variant<std::monostate, TextReader, TextWriter> file;

  bool is_open() const {
    if (const auto* writer = std::get_if<TextWriter>(&file)) return writer->is_open();
    return std::holds_alternative<TextReader>(file);
  }
};

namespace {

constexpr mode_t kPermissionBits = 0777;
// A new file is private until it takes the permissions of the file it stands in for.
constexpr mode_t kPrivateMode = 0600;

// DOS's read-only attribute: no write permission bit at all. Root is refused too.
bool IsReadOnly(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

UniqueFd OpenOrFail(const DirectoryEntry& entry, int flags, FileOperation operation) {
  const int fd = RetryOnInterrupt([&] {
    return ::openat(entry.directory, entry.name.c_str(), flags | O_CLOEXEC | O_NOCTTY,
                    kPrivateMode);
  });
  if (fd < 0) throw SystemFailure(errno, operation);
  return UniqueFd(fd);
}

// The owner and group of `model`, as far as the system lets this process give them, and its
// permission bits with the owner's write bit; group permissions only where the group was kept.
void TakeAccessOf(int fd, const struct stat& model) {
  // Not everyone may give a file away; the group of one's own may still be changed.
  const bool group_kept = ::fchown(fd, model.st_uid, model.st_gid) == 0 ||
                          ::fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
  mode_t mode = (model.st_mode & kPermissionBits) | S_IWUSR;
  if (!group_kept) mode &= ~S_IRWXG;
  // A file of one's own can always be given its mode; should it fail, the file stays private.
  (void)::fchmod(fd, mode);
}

// A file system without hard links (FAT, many FUSE and shared folders) refuses a link so.
bool HasNoHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

}  // namespace

Channels::Channels(DirectoryCalls& directory_calls, std::chrono::milliseconds lock_patience)
    : directory_calls_(directory_calls), locks_(lock_patience) {}

Channels::~Channels() { CloseAll(); }

Channels::OpenFile& Channels::FreeChannel(int channel) {
  if (channel < 1 || channel > 255) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  auto& slot = channels_[static_cast<std::size_t>(channel)];
  if (slot && slot->is_open()) throw Failure(ErrorNumber::kFileAlreadyOpen);
  slot = std::make_unique<OpenFile>();
  return *slot;
}

const Channels::OpenFile& Channels::ChannelInUse(int channel) const {
  if (channel < 1 || channel > 255) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  const auto& slot = channels_[static_cast<std::size_t>(channel)];
  if (!slot || !slot->is_open()) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  return *slot;
}

Channels::OpenFile& Channels::ChannelInUse(int channel) {
  return const_cast<OpenFile&>(std::as_const(*this).ChannelInUse(channel));
}

std::optional<struct stat> Channels::EntryStatus(const LocatedFile& located) {
  if (!located.entry) return std::nullopt;
  if (located.status) return located.status;
  return LookAtEntry(names_.EntryOf(*located.entry));
}

bool Channels::IsOpenOnAnyChannel(const std::optional<struct stat>& status) const {
  if (!status) return false;
  for (const auto& slot : channels_) {
    if (slot && slot->is_open() && FileIdentity::Of(slot->status) == FileIdentity::Of(*status)) {
      return true;
    }
  }
  return false;
}

FileIdentity Channels::IdentityOf(int channel) const {
  return FileIdentity::Of(ChannelInUse(channel).status);
}

const struct stat& Channels::StatusOf(int channel) const { return ChannelInUse(channel).status; }

std::optional<struct stat> Channels::StatusAt(std::string_view name) {
  // Each look at the name's entries is the seam's, so that the one that finds the entry is the
  // answer.
  const EntryLook look = [this](const DirectoryEntry& entry) -> std::optional<struct stat> {
    struct stat status {};
    if (directory_calls_.StatusOf(entry, status) != 0) return std::nullopt;
    return status;
  };
  const LocatedFile located = names_.Locate(name, look);
  if (!located.entry) return std::nullopt;
  return located.status ? located.status : look(names_.EntryOf(*located.entry));
}

LocatedFile Channels::Locate(std::string_view name, const FollowingNames* followers) {
  return followers != nullptr ? names_.LocateLeader(name, *followers) : names_.Locate(name);
}

void Channels::LockDirectoryFor(std::string_view name, const FollowingNames* followers) {
  std::optional<LocatedFile> located;
  try {
    located = Locate(name, followers);
  } catch (const Failure&) {
    return;
  }
  locks_.Lock(names_.HandleOf(located->entry.value_or(located->new_path).parent_path()));
}

void Channels::ReleaseDirectoryLocks() noexcept {
  MakeRenamesDurable();
  locks_.ReleaseAll();
  names_.ForgetDirectories();
}

void Channels::OpenForReading(std::string_view name, int channel, const FollowingNames* followers) {
  OpenFile& slot = FreeChannel(channel);
  const LocatedFile located = Locate(name, followers);
  if (!located.entry) throw Failure(ErrorNumber::kFileNotFound);
  // Looked at before it is opened: opening a device may do something of its own, and a FIFO
  // would wait for a writer. The look that found anything but a link is that look.
  const DirectoryEntry entry = names_.EntryOf(*located.entry);
  std::optional<struct stat> status = located.status;
  if (!status || S_ISLNK(status->st_mode)) status = StatusOfEntry(entry, 0);
  if (!status) throw SystemFailure(errno, FileOperation::kOpenForReading);
  if (S_ISDIR(status->st_mode)) throw SystemFailure(EISDIR, FileOperation::kOpenForReading);
  if (!S_ISREG(status->st_mode)) throw Failure(ErrorNumber::kPathFileAccessError);
  UniqueFd fd = OpenOrFail(entry, O_RDONLY | O_NONBLOCK, FileOperation::kOpenForReading);
  if (::fstat(fd.get(), &slot.status) != 0) {
    throw SystemFailure(errno, FileOperation::kOpenForReading);
  }
  // It may have been replaced in the meantime.
  if (!S_ISREG(slot.status.st_mode)) throw Failure(ErrorNumber::kPathFileAccessError);
  // O_NONBLOCK is the only status flag it was opened with that F_SETFL changes.
  ::fcntl(fd.get(), F_SETFL, 0);
  slot.file.emplace<TextReader>(std::move(fd));
}

bool Channels::HoldSameBytes(std::string_view one, std::string_view other) {
  const auto open_regular_file = [this](std::string_view name) {
    const LocatedFile located = names_.Locate(name);
    if (!located.entry) return UniqueFd();
    const DirectoryEntry entry = names_.EntryOf(*located.entry);
    // Not blocking: a FIFO put at the name must not hang the run.
    UniqueFd fd(::openat(entry.directory, entry.name.c_str(),
                         O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
      return UniqueFd();
    }
    return fd;
  };
  const UniqueFd first = open_regular_file(one);
  const UniqueFd second = open_regular_file(other);
  return first.get() >= 0 && second.get() >= 0 && SameBytes(first.get(), second.get());
}

void Channels::ClearWayFor(const LocatedFile& located) {
  const auto status = EntryStatus(located);
  if (!status) return;
  if (S_ISDIR(status->st_mode)) throw SystemFailure(EISDIR, FileOperation::kOpenForWriting);
  if (!S_ISREG(status->st_mode) && !S_ISLNK(status->st_mode)) {
    throw Failure(ErrorNumber::kPathFileAccessError);
  }
  if (IsOpenOnAnyChannel(status)) throw Failure(ErrorNumber::kFileAlreadyOpen);
  // Removing a name never changes the text behind it: a link's target and a hard-linked file's
  // other names keep theirs.
  if (const int error = directory_calls_.Unlink(names_.EntryOf(*located.entry))) {
    throw SystemFailure(error, FileOperation::kOpenForWriting);
  }
  names_.Removed(*located.entry);
}

void Channels::OpenForWriting(std::string_view name, int channel, std::optional<int> like_channel) {
  const struct stat* model = like_channel ? &ChannelInUse(*like_channel).status : nullptr;
  OpenFile& slot = FreeChannel(channel);
  const LocatedFile located = names_.Locate(name);
  ClearWayFor(located);
  UniqueFd fd =
      OpenOrFail(names_.EntryOf(located.new_path), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                 FileOperation::kOpenForWriting);
  names_.Added(located.new_path);
  if (model != nullptr) TakeAccessOf(fd.get(), *model);
  ::fstat(fd.get(), &slot.status);
  slot.file.emplace<TextWriter>(std::move(fd), written_files_);
}

TextReader& Channels::ReaderOf(int channel) {
  auto* reader = std::get_if<TextReader>(&ChannelInUse(channel).file);
  if (reader == nullptr) throw Failure(ErrorNumber::kBadFileMode);
  return *reader;
}

TextWriter& Channels::WriterOf(int channel) {
  auto* writer = std::get_if<TextWriter>(&ChannelInUse(channel).file);
  if (writer == nullptr) throw Failure(ErrorNumber::kBadFileMode);
  return *writer;
}

bool Channels::AtEndOfFile(int channel) { return ReaderOf(channel).AtEndOfFile(); }

std::string_view Channels::ReadTextLine(int channel) {
  auto* reader = std::get_if<TextReader>(&ChannelInUse(channel).file);
  if (reader == nullptr) throw Failure(ErrorNumber::kInputPastEndOfFile);
  return reader->ReadTextLine();
}

int Channels::LinesRead(int channel) const {
  if (channel < 1 || channel > 255) return 0;
  const auto& slot = channels_[static_cast<std::size_t>(channel)];
  const auto* reader = slot ? std::get_if<TextReader>(&slot->file) : nullptr;
  return reader != nullptr ? reader->lines_read() : 0;
}

void Channels::WriteTextLine(int channel, std::initializer_list<std::string_view> parts) {
  WriterOf(channel).WriteTextLine(parts);
}

void Channels::CloseChannels(std::initializer_list<int> channels) {
  for (auto it = std::rbegin(channels); it != std::rend(channels); ++it) {
    if (*it < 1 || *it > 255) throw Failure(ErrorNumber::kBadFileNameOrNumber);
    auto& slot = channels_[static_cast<std::size_t>(*it)];
    if (!slot) continue;
    const std::unique_ptr<OpenFile> closing = std::move(slot);
    if (auto* writer = std::get_if<TextWriter>(&closing->file); writer && writer->is_open()) {
      writer->Close();
    }
  }
}

std::unique_ptr<PendingSync> Channels::CloseLeavingSync(int channel) {
  TextWriter& writer = WriterOf(channel);
  const Durability durability = writer.durability();
  const std::unique_ptr<OpenFile> closing = std::move(channels_[static_cast<std::size_t>(channel)]);
  return std::make_unique<PendingSync>(writer.HandOver(), durability);
}

void Channels::CloseAll() noexcept {
  for (int channel = 255; channel >= 1; --channel) {
    try {
      CloseChannels({channel});
    } catch (const Failure&) {
      // Dropped on purpose: see the header.
    }
  }
  ReleaseDirectoryLocks();
}

std::filesystem::path Channels::DeletableEntry(std::string_view name) {
  const LocatedFile located = names_.Locate(name);
  const auto status = EntryStatus(located);
  // Only ordinary files (and links, which are removed themselves) are deleted.
  if (!status || (!S_ISREG(status->st_mode) && !S_ISLNK(status->st_mode))) {
    throw Failure(ErrorNumber::kFileNotFound);
  }
  if (IsOpenOnAnyChannel(status)) throw Failure(ErrorNumber::kFileAlreadyOpen);
  if (IsReadOnly(*status)) throw Failure(ErrorNumber::kPathFileAccessError);
  return *located.entry;
}

void Channels::DeleteFiles(std::string_view name) { RemoveEntry(DeletableEntry(name)); }

void Channels::RemoveEntry(const std::filesystem::path& entry) {
  if (const int error = directory_calls_.Unlink(names_.EntryOf(entry))) {
    throw SystemFailure(error, FileOperation::kDelete);
  }
  names_.Removed(entry);
  directories_to_sync_.insert(entry.parent_path());
}

void Channels::Renamed(const std::filesystem::path& from, const std::filesystem::path& to) {
  names_.Renamed(from, to);
  directories_to_sync_.insert(from.parent_path());
  directories_to_sync_.insert(to.parent_path());
}

void Channels::RenameFile(std::string_view old_name, std::string_view new_name) {
  const LocatedFile target = names_.Locate(new_name);
  const LocatedFile source = names_.Locate(old_name);
  if (IsOpenOnAnyChannel(EntryStatus(target)) || IsOpenOnAnyChannel(EntryStatus(source))) {
    throw Failure(ErrorNumber::kFileAlreadyOpen);
  }
  if (!source.entry) throw Failure(ErrorNumber::kFileNotFound);
  // A name that differs only in case is the same name to DOS.
  if (target.entry) throw Failure(ErrorNumber::kFileAlreadyExists);
  const DirectoryEntry from = names_.EntryOf(*source.entry);
  const DirectoryEntry to = names_.EntryOf(target.new_path);
  int error = directory_calls_.RenameNoReplace(from, to);
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    struct stat status {};
    error =
        directory_calls_.StatusOf(to, status) == 0 ? EEXIST : directory_calls_.RenameOver(from, to);
  }
  if (error != 0) throw SystemFailure(error, FileOperation::kRename);
  Renamed(*source.entry, target.new_path);
}

bool Channels::MoveOver(std::string_view old_name, std::string_view new_name,
                        const LastLook& last_look) {
  const LocatedFile target = names_.Locate(new_name);
  const LocatedFile source = names_.Locate(old_name);
  if (!source.entry) throw Failure(ErrorNumber::kFileNotFound);
  if (IsOpenOnAnyChannel(EntryStatus(source))) throw Failure(ErrorNumber::kFileAlreadyOpen);
  const std::filesystem::path to = target.entry.value_or(target.new_path);
  const DirectoryEntry from_entry = names_.EntryOf(*source.entry);
  const DirectoryEntry to_entry = names_.EntryOf(to);
  if (last_look && target.entry) {
    if (const std::optional<bool> moved = SwapOver(from_entry, to_entry, last_look)) {
      if (*moved) Renamed(*source.entry, to);
      return *moved;
    }
  }
  if (const int error = directory_calls_.RenameOver(from_entry, to_entry)) {
    throw SystemFailure(error, FileOperation::kRename);
  }
  Renamed(*source.entry, to);
  return true;
}

std::optional<bool> Channels::SwapOver(const DirectoryEntry& from, const DirectoryEntry& to,
                                       const LastLook& last_look) {
  const int error = directory_calls_.Exchange(from, to);
  // ENOENT: what stood at `to` went meanwhile, and the plain rename takes the free name.
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOENT) {
    return std::nullopt;
  }
  if (error != 0) throw SystemFailure(error, FileOperation::kRename);
  struct stat swapped_out {};
  bool keep = directory_calls_.StatusOf(from, swapped_out) != 0 || !last_look(swapped_out);
  // A save that opened the file before the swap writes into it after the look: an editor's
  // open that empties the file waits while the swap holds it, and empties it only then.
  std::optional<WritersWatch> writers;
  if (!keep) keep = writers.emplace(from).SawWriter();
  if (keep) {
    if (const int back = directory_calls_.Exchange(from, to)) {
      throw SystemFailure(back, FileOperation::kRename);
    }
    return false;
  }
  // Where the system refuses, the old file stays under the moved file's old name, as a work
  // file left behind, which the next run clears; the move itself has happened.
  directory_calls_.Unlink(from);
  return true;
}

bool Channels::ReplaceFile(std::string_view old_name, std::string_view new_name,
                           const LastLook& last_look) {
  DeletableEntry(new_name);
  return MoveOver(old_name, new_name, last_look);
}

bool Channels::LinkFile(std::string_view old_name, std::string_view new_name) {
  const LocatedFile target = names_.Locate(new_name);
  const LocatedFile source = names_.Locate(old_name);
  if (!source.entry) throw Failure(ErrorNumber::kFileNotFound);
  if (target.entry) throw Failure(ErrorNumber::kFileAlreadyExists);
  const int error =
      directory_calls_.Link(names_.EntryOf(*source.entry), names_.EntryOf(target.new_path));
  if (HasNoHardLinks(error)) return false;
  if (error != 0) throw SystemFailure(error, FileOperation::kRename);
  names_.Added(target.new_path);
  directories_to_sync_.insert(target.new_path.parent_path());
  return true;
}

void Channels::RemoveLink(std::string_view name) {
  const LocatedFile located = names_.Locate(name);
  if (!located.entry) throw Failure(ErrorNumber::kFileNotFound);
  RemoveEntry(*located.entry);
}

void Channels::MakeRenamesDurable() noexcept {
  for (const auto& directory : directories_to_sync_) {
    if (const int handle = names_.HandleOf(directory); handle != -1) {
      directory_calls_.SyncDirectory(handle);
    }
  }
  directories_to_sync_.clear();
}

}  // namespace zormel::files
