// Runs zormel in a pseudo-terminal of 80 x 25, as a user at an xterm would (with --monochrome
// under NO_COLOR, so the screen comes without colours), and writes what the terminal shows as
// cell files: the sign-on screen, then the main prompt after Enter. Then it answers the prompt
// with E, so that the program ends by itself.
#include <chrono>
#include <cstddef>
#include <exception>
#include <iostream>
#include <string_view>

#include "screenshot/screen_file.hpp"
#include "support/pty_session.hpp"

namespace {

using zormel::e2e::PtySession;

constexpr int kColumns = 80;
constexpr int kRows = 25;
// The program presents a whole frame when it waits for a key; this much silence means the
// frame is all in.
constexpr auto kQuiet = std::chrono::milliseconds(500);

// Waits for output beyond the first `seen` bytes, then for the output to stay still.
bool WaitForNewScreen(PtySession& session, std::size_t seen) {
  if (!session.WaitUntil([&] { return session.Output().size() > seen; })) return false;
  std::size_t size = 0;
  auto since = std::chrono::steady_clock::now();
  return session.WaitUntil([&] {
    const auto now = std::chrono::steady_clock::now();
    const std::size_t current = session.Output().size();
    if (current != size) {
      size = current;
      since = now;
    }
    return now - since >= kQuiet;
  });
}

int Capture(bool monochrome, std::string_view sign_on_file, std::string_view main_prompt_file) {
  zormel::e2e::SessionOptions options;
  options.columns = kColumns;
  options.rows = kRows;
  if (monochrome) options.environment = {{"NO_COLOR", "1"}};
  PtySession session(options);
  if (!WaitForNewScreen(session, 0)) {
    std::cerr << "no sign-on screen; the terminal shows:\n" << session.ScreenText();
    return 1;
  }
  zormel::tools::WriteScreenFile(session, kColumns, kRows, sign_on_file);

  const std::size_t seen = session.Output().size();
  session.Type("\r");
  if (!WaitForNewScreen(session, seen)) {
    std::cerr << "no main prompt after Enter; the terminal shows:\n" << session.ScreenText();
    return 1;
  }
  zormel::tools::WriteScreenFile(session, kColumns, kRows, main_prompt_file);

  session.Type("e");
  if (session.WaitForExit() != 0) {
    std::cerr << "zormel did not end cleanly after E; the terminal shows:\n"
              << session.ScreenText();
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool monochrome = argc == 4 && std::string_view(argv[1]) == "--monochrome";
  if (argc != 3 && !monochrome) {
    std::cerr << "usage: " << argv[0] << " [--monochrome] SIGN_ON_CELLS MAIN_PROMPT_CELLS\n";
    return 2;
  }
  try {
    return Capture(monochrome, argv[argc - 2], argv[argc - 1]);
  } catch (const std::exception& failure) {
    std::cerr << argv[0] << ": " << failure.what() << '\n';
    return 1;
  }
}
