#include "cli/real_services.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "files/channels.hpp"
#include "rewrite/lock_patience.hpp"
#include "screen/key_wait.hpp"
#include "screen/posix_terminal.hpp"
#include "screen/terminal_capabilities.hpp"

namespace zormel::cli {
namespace {

// The dialogue runs on the controlling terminal, wherever standard input and output go.
// nullptr when the process has none.
std::unique_ptr<screen::Terminal> OpenControllingTerminal(files::UniqueFd& tty) {
  tty.Reset(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (tty.get() < 0) return nullptr;
  try {
    return std::make_unique<screen::PosixTerminal>(tty.get(), tty.get(),
                                                   screen::CapabilitiesOf(tty.get()));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace

ProgramOutcome RunProgram(std::span<const std::string_view> arguments, run::RunOptions options,
                          std::ostream& standard_output) {
  // Declared before the program, so that it outlives the terminal the program opens on it.
  files::UniqueFd tty;
  files::DirectoryCalls directory_calls;
  files::Channels channels(directory_calls, rewrite::kLockPatience);
  // A look's work file is read once and removed: waiting for the disk would gain nothing.
  if (options.work_directory) channels.set_written_files(files::Durability::kThrowaway);
  const bool attended = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  const char* comspec = std::getenv("COMSPEC");
  run::Program program(
      {
          .channels = channels,
          .standard_output = standard_output,
          .standard_error = std::cerr,
          .wait_for_any_key =
              attended ? std::function<void()>([] { screen::WaitForOneKey(STDIN_FILENO); })
                       : std::function<void()>(),
          .open_terminal = [&tty] { return OpenControllingTerminal(tty); },
          .comspec = comspec ? std::optional<std::string>(comspec) : std::nullopt,
      },
      std::move(options));
  const int exit_code = program.Run(arguments);
  const auto& start = program.state().rewrite_start;
  return {exit_code, program.state().FileName, program.state().WorkName,
          start ? std::optional(start->menu_file) : std::nullopt};
}

}  // namespace zormel::cli
