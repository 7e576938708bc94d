#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "rewrite/textfile/channels.hpp"
#include "run/program.hpp"
#include "screen/key_wait.hpp"
#include "screen/posix_terminal.hpp"
#include "screen/terminal_capabilities.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: zormel [NAME]\n"
    "Tidies the menu definition files (NAME.MDF) of a DOS menu system: every title is centred\n"
    "in 70 characters, every explanation in 50, and the selections of each menu are filled out\n"
    "to one block width. The first rewrite keeps the untouched file as NAME.###.\n"
    "\n"
    "  zormel NAME       rewrite NAME.MDF (NAME or NAME.MDF) without any dialogue\n"
    "  zormel            the full-screen dialogue: Selective, All or Exit\n"
    "  zormel --help     show this text\n"
    "  zormel --version  show the version\n"
    "\n"
    "Exit codes: 0 done; 1 an error was reported or the menu file was not found;\n"
    "130 ended by Ctrl+C.\n";

// The dialogue runs on the controlling terminal, wherever standard input and output go.
// nullptr when the process has none.
std::unique_ptr<zormel::screen::Terminal> OpenControllingTerminal(
    zormel::rewrite::textfile::UniqueFd& tty) {
  tty.Reset(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (tty.get() < 0) return nullptr;
  try {
    return std::make_unique<zormel::screen::PosixTerminal>(
        tty.get(), tty.get(), zormel::screen::CapabilitiesOf(tty.get()));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) must fail like a full disk, so that the trap
  // reports error 61 and the menu file stays as it was; by default the signal would end the
  // program with nothing said.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::cout << "zormel " ZORMEL_VERSION "\n";
    return 0;
  }

  // Declared before the program, so that it outlives the terminal the program opens on it.
  zormel::rewrite::textfile::UniqueFd tty;
  zormel::rewrite::textfile::DirectoryCalls directory_calls;
  zormel::rewrite::textfile::Channels channels(directory_calls);
  const bool attended = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  const char* comspec = std::getenv("COMSPEC");
  zormel::run::Program program({
      .channels = channels,
      .standard_output = std::cout,
      .standard_error = std::cerr,
      .wait_for_any_key =
          attended ? std::function<void()>([] { zormel::screen::WaitForOneKey(STDIN_FILENO); })
                   : std::function<void()>(),
      .open_terminal = [&tty] { return OpenControllingTerminal(tty); },
      .comspec = comspec ? std::optional<std::string>(comspec) : std::nullopt,
  });
  return program.Run(arguments);
}
