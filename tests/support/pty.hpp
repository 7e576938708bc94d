#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zormel::testing {

// A pseudo-terminal: the program side (slave) for the code under test, the user's side
// (master) for the test, which types into it and reads back what was written.
class Pty {
 public:
  Pty(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    CloseMaster();
    close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int slave() const { return slave_; }

  void Type(std::string_view bytes) const {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("typing into the pty failed");
    }
  }

  void Resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // All that was written to the terminal since the last call. A marker written behind it
  // tells when it has all come through (the marker may land amid what another process writes
  // at the same time); gives up after a few seconds of silence.
  std::string Output() {
    constexpr std::string_view kMarker = "<zormel-test-sync>";
    if (write(slave_, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size())) {
      throw std::runtime_error("writing the marker failed");
    }
    std::string output;
    std::size_t marker = std::string::npos;
    while ((marker = output.find(kMarker)) == std::string::npos) {
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, 5000) != 1) {
        throw std::runtime_error("the pty went quiet after " + std::to_string(output.size()) +
                                 " bytes: " + output.substr(0, 200));
      }
      std::array<char, 4096> bytes{};
      const ssize_t size = read(master_, bytes.data(), bytes.size());
      if (size > 0) output.append(bytes.data(), static_cast<std::size_t>(size));
    }
    output.erase(marker, kMarker.size());
    return output;
  }

  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace zormel::testing
