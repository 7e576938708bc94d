// The line reader over the input as a file: lines free of NUL, CR and LF, no more bytes than
// the input has, an end that comes, error 5 as the only failure; and the same lines whether the
// file is read at once or in packets that end anywhere, as a plain byte-by-byte split has them.
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "dos/failure.hpp"
#include "files/text_reader.hpp"
#include "support/check.hpp"
#include "support/dos_lines.hpp"

namespace {

using zormel::dos::ErrorNumber;
using zormel::dos::Failure;
using zormel::files::TextReader;
using zormel::files::UniqueFd;
using zormel::fuzz::Check;
using zormel::fuzz::DosLines;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    Check(count > 0, "the input can be written");
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

UniqueFd FileHolding(std::string_view bytes) {
  UniqueFd fd(::memfd_create("menu", MFD_CLOEXEC));
  Check(fd.get() >= 0, "a memory file can be made");
  WriteAll(fd.get(), bytes);
  Check(::lseek(fd.get(), 0, SEEK_SET) == 0, "the memory file can be rewound");
  return fd;
}

// The input sent as packets of one size over a packet socket, so that every read the reader
// makes ends at a packet's end: its buffer runs out in the middle of lines and line ends.
class PacketFeed {
 public:
  PacketFeed(std::string_view bytes, std::size_t packet_size) {
    int fds[2];
    Check(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0,
          "a packet socket can be made");
    reading_end_.Reset(fds[0]);
    sender_ = std::thread([bytes, packet_size, fd = UniqueFd(fds[1])]() mutable {
      while (!bytes.empty()) {
        const std::size_t size = std::min(packet_size, bytes.size());
        // Fails once the reader has stopped early and closed its end.
        if (::send(fd.get(), bytes.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) {
          return;
        }
        bytes.remove_prefix(size);
      }
    });
  }
  ~PacketFeed() { sender_.join(); }
  PacketFeed(const PacketFeed&) = delete;
  PacketFeed& operator=(const PacketFeed&) = delete;

  UniqueFd TakeReadingEnd() { return std::move(reading_end_); }

 private:
  UniqueFd reading_end_;
  std::thread sender_;
};

DosLines ReadLines(UniqueFd fd, std::size_t input_size) {
  TextReader reader(std::move(fd));
  DosLines reading;
  try {
    while (!reader.AtEndOfFile()) {
      const std::string_view line = reader.ReadTextLine();
      Check(line.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos,
            "a line holds no NUL, CR or LF");
      reading.lines.emplace_back(line);
      // Every line takes at least one byte, so more lines than bytes would never end.
      Check(reading.lines.size() <= input_size, "reading comes to an end");
    }
  } catch (const Failure& failure) {
    Check(failure.error_number() == ErrorNumber::kIllegalFunctionCall,
          "a read fails only with error 5");
    reading.overlong = true;
    return reading;
  }
  try {
    reader.ReadTextLine();
    zormel::fuzz::Broken("a read past the end fails");
  } catch (const Failure& failure) {
    Check(failure.error_number() == ErrorNumber::kInputPastEndOfFile,
          "a read past the end fails with error 62");
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const DosLines whole = ReadLines(FileHolding(input), size);

  std::size_t line_bytes = 0;
  for (const std::string& line : whole.lines) line_bytes += line.size();
  Check(line_bytes <= size, "the lines hold no more bytes than the file");
  Check(whole == zormel::fuzz::SplitDosLines(input), "the lines are the file's lines");
  // An overlong line needs more bytes than the longest text has.
  Check(!whole.overlong || size > 32767, "error 5 only for a line over 32,767 characters");

  // Packets of 1 to 97 bytes, or larger ones for a long input, so a run sends at most about
  // 128 of them.
  const std::size_t packet_size =
      std::max<std::size_t>(size == 0 ? 1 : 1 + data[size / 2] % 97, size / 128);
  PacketFeed feed(input, packet_size);
  Check(ReadLines(feed.TakeReadingEnd(), size) == whole,
        "the lines do not depend on where reads end");
  return 0;
}
