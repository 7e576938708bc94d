/*
 * Keeps a table of slots indexed by channel number and runs the file operations through it.
 * Opening passes through FreeChannel, the name lookup and the system's open, and fills in the slot
 * only after all of them succeeded, so a failed open leaves the channel closed. Reading and
 * writing pass through ChannelInUse and then check whether the slot holds a reader or a writer.
 * Opening for writing, deleting and renaming first compare the located path with the paths of the
 * open channels.
 */
#include "rewrite/textfile/channels.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <variant>

#include "rewrite/textfile/errno_map.hpp"
#include "rewrite/textfile/failure.hpp"

namespace zormel::rewrite::textfile {

struct Channels::OpenFile {
  std::filesystem::path path;
  // FreeChannel leaves monostate here, which counts as closed, until an open has gone through.
  std::variant<std::monostate, TextReader, TextWriter> file;
  int lines_read = 0;

  bool is_open() const {
    // A writer can already be closed while its slot still holds it; a reader counts as open for as
    // long as it is held.
    if (const auto* writer = std::get_if<TextWriter>(&file)) return writer->is_open();
    return std::holds_alternative<TextReader>(file);
  }
};

namespace {

std::optional<struct stat> StatusOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// DOS's read-only attribute: no write permission bit at all. Root is refused too.
bool IsReadOnly(const struct stat& status) {
  // Mode 0444 is read-only, 0464 is not, because the group may write. FIFOs and devices never
  // count as read-only.
  return S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// An open interrupted by a signal is repeated, not reported. The mode 0666, cut down by the umask,
// matters only when O_CREAT makes the file.
UniqueFd OpenOrFail(const std::filesystem::path& path, int flags, FileOperation operation) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw SystemFailure(errno, operation);
  return UniqueFd(fd);
}

}  // namespace

Channels::Channels(DirectoryCalls& directory_calls) : directory_calls_(directory_calls) {}

Channels::~Channels() { CloseAll(); }

Channels::OpenFile& Channels::FreeChannel(int channel) {
  if (channel < 1 || channel > 255) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  auto& slot = channels_[static_cast<std::size_t>(channel)];
  if (slot && slot->is_open()) throw Failure(ErrorNumber::kFileAlreadyOpen);
  // A fresh OpenFile also sets the line count back to 0 for the next file.
  slot = std::make_unique<OpenFile>();
  return *slot;
}

Channels::OpenFile& Channels::ChannelInUse(int channel) {
  if (channel < 1 || channel > 255) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  auto& slot = channels_[static_cast<std::size_t>(channel)];
  if (!slot || !slot->is_open()) throw Failure(ErrorNumber::kBadFileNameOrNumber);
  return *slot;
}

bool Channels::IsOpenOnAnyChannel(const std::filesystem::path& path) const {
  for (const auto& slot : channels_) {
    if (slot && slot->is_open() && slot->path == path) return true;
  }
  return false;
}

void Channels::OpenForReading(std::string_view name, int channel) {
  OpenFile& slot = FreeChannel(channel);
  const LocatedFile located = names_.Locate(name);
  if (!located.exists) throw Failure(ErrorNumber::kFileNotFound);
  // Non-blocking, so that a FIFO given as a menu file cannot hang the open.
  UniqueFd fd = OpenOrFail(located.path, O_RDONLY | O_NONBLOCK, FileOperation::kOpenForReading);
  struct stat status {};
  // The descriptor is examined, not the path, so the answer is about the very file that was
  // opened.
  if (::fstat(fd.get(), &status) != 0) {
    throw SystemFailure(errno, FileOperation::kOpenForReading);
  }
  // Linux lets a directory be opened read-only, so it has to be turned away here.
  if (S_ISDIR(status.st_mode)) throw SystemFailure(EISDIR, FileOperation::kOpenForReading);
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  slot.path = located.path;
  slot.file.emplace<TextReader>(std::move(fd));
}

void Channels::OpenForWriting(std::string_view name, int channel) {
  OpenFile& slot = FreeChannel(channel);
  const LocatedFile located = names_.Locate(name);
  // Must come before the open: O_TRUNC would empty a file that another channel is still reading or
  // writing.
  if (IsOpenOnAnyChannel(located.path)) throw Failure(ErrorNumber::kFileAlreadyOpen);
  if (const auto status = StatusOf(located.path)) {
    if (S_ISDIR(status->st_mode) || IsReadOnly(*status)) {
      throw Failure(ErrorNumber::kPathFileAccessError);
    }
  }
  UniqueFd fd =
      OpenOrFail(located.path, O_WRONLY | O_CREAT | O_TRUNC, FileOperation::kOpenForWriting);
  slot.path = located.path;
  slot.file.emplace<TextWriter>(std::move(fd));
}

bool Channels::AtEndOfFile(int channel) {
  auto* reader = std::get_if<TextReader>(&ChannelInUse(channel).file);
  if (reader == nullptr) throw Failure(ErrorNumber::kBadFileMode);
  return reader->AtEndOfFile();
}

std::string_view Channels::ReadTextLine(int channel) {
  OpenFile& open_file = ChannelInUse(channel);
  auto* reader = std::get_if<TextReader>(&open_file.file);
  if (reader == nullptr) throw Failure(ErrorNumber::kInputPastEndOfFile);
  const std::string_view line = reader->ReadTextLine();
  // Counted after the read returned, so a line that failed with an error is not counted.
  ++open_file.lines_read;
  return line;
}

int Channels::LinesRead(int channel) const {
  if (channel < 1 || channel > 255) return 0;
  const auto& slot = channels_[static_cast<std::size_t>(channel)];
  return slot && std::holds_alternative<TextReader>(slot->file) ? slot->lines_read : 0;
}

void Channels::WriteTextLine(int channel, std::initializer_list<std::string_view> parts) {
  auto* writer = std::get_if<TextWriter>(&ChannelInUse(channel).file);
  if (writer == nullptr) throw Failure(ErrorNumber::kBadFileMode);
  writer->WriteTextLine(parts);
}

void Channels::CloseChannels(std::initializer_list<int> channels) {
  for (auto it = std::rbegin(channels); it != std::rend(channels); ++it) {
    if (*it < 1 || *it > 255) throw Failure(ErrorNumber::kBadFileNameOrNumber);
    auto& slot = channels_[static_cast<std::size_t>(*it)];
    if (!slot) continue;
    // The slot is emptied before Close runs, so the channel is free again even if Close throws.
    // For {1, 2}, channel 2 is closed first, and a failure there leaves channel 1 open.
    const std::unique_ptr<OpenFile> closing = std::move(slot);
    if (auto* writer = std::get_if<TextWriter>(&closing->file); writer && writer->is_open()) {
      writer->Close();
    }
  }
}

void Channels::CloseAll() noexcept {
  for (int channel = 255; channel >= 1; --channel) {
    try {
      // One call for each channel, so that a failure on one does not keep the rest from being
      // closed.
      CloseChannels({channel});
    } catch (const Failure&) {
      // Dropped on purpose: see the header.
    }
  }
}

void Channels::DeleteFiles(std::string_view name) {
  const LocatedFile located = names_.Locate(name);
  struct stat status {};
  // lstat looks at a symbolic link itself, not at its target, just as unlink removes the link.
  if (!located.exists || ::lstat(located.path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
    throw Failure(ErrorNumber::kFileNotFound);
  }
  if (IsOpenOnAnyChannel(located.path)) throw Failure(ErrorNumber::kFileAlreadyOpen);
  if (IsReadOnly(status)) throw Failure(ErrorNumber::kPathFileAccessError);
  if (const int error = directory_calls_.Unlink(located.path)) {
    throw SystemFailure(error, FileOperation::kDelete);
  }
}

void Channels::RenameFile(std::string_view old_name, std::string_view new_name) {
  // The new name is looked up first, so its errors win when both names are bad, and its spelling
  // is settled before finding the source updates the remembered one.
  const LocatedFile target = names_.Locate(new_name);
  const LocatedFile source = names_.Locate(old_name);
  if (IsOpenOnAnyChannel(target.path) || IsOpenOnAnyChannel(source.path)) {
    throw Failure(ErrorNumber::kFileAlreadyOpen);
  }
  if (!source.exists) throw Failure(ErrorNumber::kFileNotFound);
  // A name that differs only in case is the same name to DOS.
  if (target.exists) throw Failure(ErrorNumber::kFileAlreadyExists);
  // A file that appeared under the new name since the lookup is still not overwritten; the call
  // fails instead.
  if (const int error = directory_calls_.RenameNoReplace(source.path, target.path)) {
    throw SystemFailure(error, FileOperation::kRename);
  }
  directory_calls_.SyncDirectory(target.path.parent_path());
}

}  // namespace zormel::rewrite::textfile
