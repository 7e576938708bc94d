/*
 * Runs WaitForOneKey in a forked child on a pseudo-terminal, since a signal that ends the wait
 * ends its whole process. The parent records the modes, lets a key or a signal end the child, then
 * checks both how it ended and that the modes are back. A time limit turns a wait that hangs into
 * a failed test.
 */
#include "screen/key_wait.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/case_name.hpp"
#include "support/pty.hpp"

namespace zormel::screen {
namespace {

using testing::CaseName;
using testing::Pty;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kPatience{10};

termios ModesOf(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) throw std::runtime_error("tcgetattr failed");
  return modes;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

// The status of the child once it has ended, typing `key` again and again meanwhile when there
// is one (keys typed before the wait has begun are thrown away); nullopt after the patience.
std::optional<int> StatusOnceEnded(pid_t child, const Pty& pty, const std::string& key) {
  const auto give_up = Clock::now() + kPatience;
  while (Clock::now() < give_up) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs, so the loop can go on typing.
    if (waitpid(child, &status, WNOHANG) == child) return status;
    if (!key.empty()) pty.Type(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Kills and reaps the child, so that a failed case leaves no process holding the terminal.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return std::nullopt;
}

struct EndingCase {
  std::string name;
  std::string key;    // typed until the wait ends; empty when a signal ends it
  int signal_number;  // sent once the wait holds the terminal; 0 for none
};

class WaitForOneKeyTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(WaitForOneKeyTest, GivesTheModesBackHoweverTheWaitEnds) {
  const EndingCase& ending = GetParam();
  const Pty pty(80, 25);
  const termios before = ModesOf(pty.slave());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An ignored SIGINT would be inherited from the parent and hide a Ctrl+C that came as a
    // signal; by default it ends the child, and the exit check fails.
    signal(SIGINT, SIG_DFL);
    WaitForOneKey(pty.slave());
    // Leaves without running the test program's exit handlers or flushing its copied output
    // buffers.
    _exit(0);
  }
  if (ending.signal_number != 0) {
    const auto give_up = Clock::now() + kPatience;
    // ECHO going off shows that the wait has taken the terminal. A signal sent sooner would find
    // the modes unchanged, and the test would prove nothing.
    while ((ModesOf(pty.slave()).c_lflag & ECHO) != 0 && Clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, ending.signal_number);
  }
  const std::optional<int> status = StatusOnceEnded(child, pty, ending.key);
  ASSERT_TRUE(status.has_value()) << "the wait did not end";
  if (ending.signal_number == 0) {
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  } else {
    // The signal itself must still end the child, not a normal exit after the modes are restored.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == ending.signal_number);
  }
  EXPECT_TRUE(SameModes(before, ModesOf(pty.slave())));
}

INSTANTIATE_TEST_SUITE_P(Endings, WaitForOneKeyTest,
                         ::testing::Values(EndingCase{"Letter", "x", 0},
                                           EndingCase{"CtrlC", "\x03", 0},
                                           EndingCase{"Sigterm", "", SIGTERM},
                                           EndingCase{"Sighup", "", SIGHUP},
                                           EndingCase{"Sigsegv", "", SIGSEGV}),
                         CaseName{});

}  // namespace
}  // namespace zormel::screen
