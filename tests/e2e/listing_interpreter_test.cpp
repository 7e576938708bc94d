// The command interpreter of an All run that never ends: whatever ends the built program (Ctrl+C
// in the dialogue, a signal from outside, with or without the dialogue) ends the interpreter and
// what it started, too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "e2e/dialogue_screens.hpp"
#include "support/case_name.hpp"
#include "support/pty_session.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace zormel::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using zormel::testing::CaseName;
using zormel::testing::TempDir;

// Starts a child that never ends either, tells both process ids in one file that appears whole,
// and waits.
constexpr std::string_view kNeverEnding =
    "#!/bin/sh\n"
    "sleep 100000 &\n"
    "echo $$ $! > pids.part\n"
    "mv pids.part pids\n"
    "wait\n";

// True as soon as `condition` holds; false when it still does not after the patience of a loaded
// machine.
bool Eventually(const std::function<bool()>& condition) {
  const auto give_up = Clock::now() + kPatience;
  while (!condition()) {
    if (Clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Running, as opposed to gone or a zombie: a zombie whose parent has died may wait for a reaper
// that never comes, in a container.
bool IsRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto state_at = line.rfind(") ");
  return state_at != std::string::npos && line.size() > state_at + 2 && line[state_at + 2] != 'Z';
}

// `zormel --all` as a script or cron starts it: no terminal, standard input and outputs on
// /dev/null, the process group of its own that a shell gives a job, so that nothing but the
// program itself can pass a signal on to the interpreter.
class CommandLineRun {
 public:
  explicit CommandLineRun(const std::string& comspec) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2}) {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> environment = {"COMSPEC=" + comspec};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!std::string_view(*entry).starts_with("COMSPEC=")) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string binary = ZORMEL_BINARY;
    std::string all = "--all";
    std::array<char*, 3> argv = {binary.data(), all.data(), nullptr};
    const int error =
        posix_spawn(&pid_, binary.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::system_error(error, std::generic_category(), "posix_spawn");
  }
  ~CommandLineRun() {
    if (exit_code_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  CommandLineRun(const CommandLineRun&) = delete;
  CommandLineRun& operator=(const CommandLineRun&) = delete;

  void Signal(int signal_number) const { ::kill(pid_, signal_number); }

  // 128 + the signal for a program killed by one, as a shell tells it; nullopt while it runs on.
  std::optional<int> WaitForExit() {
    Eventually([&] {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    });
    return exit_code_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

struct EndingCase {
  std::string name;
  // What ends the program while it waits for the interpreter: keys typed, or else a signal.
  std::string keys;
  int signal_number = 0;
  int exit_code;

  friend void PrintTo(const EndingCase& ending, std::ostream* out) { *out << ending.name; }
};

class ListingInterpreterTest : public ::testing::TestWithParam<EndingCase> {
 protected:
  ~ListingInterpreterTest() override {
    // Whatever a failed test left running goes with the interpreter's group.
    if (IsRunning(interpreter_) || IsRunning(child_)) ::kill(-interpreter_, SIGKILL);
  }

  std::string WriteNeverEndingInterpreter() const {
    dir_.Write("interpreter.sh", std::string(kNeverEnding));
    ::chmod("interpreter.sh", 0755);
    return (dir_.path() / "interpreter.sh").string();
  }

  // Waits until the interpreter has told who it and its child are.
  void ReadProcessIds() {
    ASSERT_TRUE(Eventually([&] { return dir_.Exists("pids"); })) << "the interpreter never ran";
    std::ifstream pids(dir_.path() / "pids");
    pids >> interpreter_ >> child_;
    ASSERT_GT(child_, 0);
    ASSERT_TRUE(IsRunning(interpreter_));
  }

  void ExpectBothGone() const {
    EXPECT_TRUE(Eventually([&] { return !IsRunning(interpreter_) && !IsRunning(child_); }))
        << "interpreter " << interpreter_ << " or its child " << child_ << " still runs";
  }

  // Declared first, so that the program is gone before its directory is removed.
  const TempDir dir_;
  pid_t interpreter_ = 0;
  pid_t child_ = 0;
};

class DialogueListingTest : public ListingInterpreterTest {
 protected:
  void StartAtTheListing() {
    session_.emplace(SessionOptions{.arguments = {},
                                    .working_directory = dir_.path(),
                                    .environment = {{"COMSPEC", WriteNeverEndingInterpreter()}}});
    ASSERT_TRUE(session_->WaitForText(20, 64, "<Enter>")) << session_->ScreenText();
    session_->Type("\r");
    ASSERT_TRUE(session_->WaitForText(9, 18, kMainPrompt)) << session_->ScreenText();
    session_->Type("a");
    ASSERT_NO_FATAL_FAILURE(ReadProcessIds());
  }

  // After a break the program waits for a key, and keys typed before that wait are thrown away,
  // so keep typing until one is taken.
  std::optional<int> ExitCodeTypingKeys() {
    const auto give_up = Clock::now() + kPatience;
    std::optional<int> exit_code;
    while (!(exit_code = session_->WaitForExit(std::chrono::milliseconds(200))) &&
           Clock::now() < give_up) {
      session_->Type("x");
    }
    return exit_code;
  }

  std::optional<PtySession> session_;
};

TEST_P(DialogueListingTest, EndsTheInterpreterAndWhatItStarted) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheListing());
  if (GetParam().signal_number != 0) {
    session_->Signal(GetParam().signal_number);
  } else {
    session_->Type(GetParam().keys);
  }
  EXPECT_EQ(ExitCodeTypingKeys(), GetParam().exit_code) << session_->Output();
  ExpectBothGone();
}

INSTANTIATE_TEST_SUITE_P(Endings, DialogueListingTest,
                         ::testing::Values(EndingCase{"CtrlC", "\x03", 0, 130},
                                           EndingCase{"Sigint", "", SIGINT, 130},
                                           EndingCase{"Sigterm", "", SIGTERM, 128 + SIGTERM},
                                           EndingCase{"Sighup", "", SIGHUP, 128 + SIGHUP}),
                         CaseName{});

using CommandLineListingTest = ListingInterpreterTest;

TEST_P(CommandLineListingTest, EndsTheInterpreterAndWhatItStarted) {
  CommandLineRun run(WriteNeverEndingInterpreter());
  ASSERT_NO_FATAL_FAILURE(ReadProcessIds());
  run.Signal(GetParam().signal_number);
  EXPECT_EQ(run.WaitForExit(), GetParam().exit_code);
  ExpectBothGone();
}

INSTANTIATE_TEST_SUITE_P(Endings, CommandLineListingTest,
                         ::testing::Values(EndingCase{"Sigint", "", SIGINT, 128 + SIGINT},
                                           EndingCase{"Sigterm", "", SIGTERM, 128 + SIGTERM},
                                           EndingCase{"Sighup", "", SIGHUP, 128 + SIGHUP},
                                           EndingCase{"Sigquit", "", SIGQUIT, 128 + SIGQUIT}),
                         CaseName{});

}  // namespace
}  // namespace zormel::e2e
