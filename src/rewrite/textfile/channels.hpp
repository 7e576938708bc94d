#pragma once

#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "rewrite/textfile/directory_calls.hpp"
#include "rewrite/textfile/name_resolver.hpp"
#include "rewrite/textfile/text_reader.hpp"
#include "rewrite/textfile/text_writer.hpp"

namespace zormel::rewrite::textfile {

// The DOS runtime's file channels 1 to 255 over Linux files. Names are DOS names (see
// NameResolver); every failure is raised as the runtime's error number.
class Channels {
 public:
  explicit Channels(DirectoryCalls& directory_calls);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Error 52 for a channel outside 1 to 255, 55 when it is open; then the name's errors; 53 for a
  // missing file, 76 for a missing directory, 75 for a directory or a refused access.
  void OpenForReading(std::string_view name, int channel);
  // As OpenForReading; 55 when the file is open on another channel; a file without write
  // permission (DOS read-only, also for root) or a directory: 75; 67 when no file can be made.
  // An existing file loses its content.
  void OpenForWriting(std::string_view name, int channel);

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

  // Closes the channels from the last listed to the first; channels not open are passed over.
  // A file open for writing is written out and made durable first (the errors of WriteTextLine).
  void CloseChannels(std::initializer_list<int> channels);
  // Closes every channel at the end of the run, writing out what waits; failures are dropped,
  // since the end has nobody left to report them to.
  void CloseAll() noexcept;

  // Deletes the file: 53 when there is none (a directory is none), 55 when it is open on a
  // channel, 75 when it has no write permission or the system refuses as access denied.
  void DeleteFiles(std::string_view name);
  // Renames old to new, never over an existing file (58); 53 when old is missing, 55 when either
  // is open on a channel, 74 across file systems, 5 for other refusals. The directory is made
  // durable afterwards.
  void RenameFile(std::string_view old_name, std::string_view new_name);

 private:
  struct OpenFile;

  OpenFile& FreeChannel(int channel);
  OpenFile& ChannelInUse(int channel);
  bool IsOpenOnAnyChannel(const std::filesystem::path& path) const;

  DirectoryCalls& directory_calls_;
  NameResolver names_;
  std::array<std::unique_ptr<OpenFile>, 256> channels_;
};

}  // namespace zormel::rewrite::textfile
