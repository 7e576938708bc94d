#include "run/listing_command.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "dos/failure.hpp"
#include "screen/console.hpp"
#include "support/case_name.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace zormel::run {
namespace {

using dos::ErrorNumber;
using dos::Failure;

using Clock = std::chrono::steady_clock;
// Long enough for a loaded machine; nothing waits for it unless a test fails.
constexpr Clock::duration kPatience = std::chrono::seconds(10);

void NothingToDo() {}

// The line of /proc/PID/status (or thread-self) that starts with `field`.
std::string StatusLine(const std::string& process, const std::string& field) {
  std::ifstream status("/proc/" + process + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return line;
  }
  return "";
}

// Running, as opposed to gone or a zombie that waits for its parent to reap it.
bool IsRunning(pid_t pid) {
  const std::string state = StatusLine(std::to_string(pid), "State:");
  return !state.empty() && state.find("zombie") == std::string::npos;
}

class ListingCommandTest : public ::testing::Test {
 protected:
  std::string Script(const std::string& name, const std::string& body) const {
    dir_.Write(name, "#!/bin/sh\n" + body);
    chmod(name.c_str(), 0755);
    return (dir_.path() / name).string();
  }

  // The words the interpreter wrote in a file, once it is there.
  std::ifstream Told(const std::string& name) const { return std::ifstream(dir_.path() / name); }

  testing::TempDir dir_;
};

TEST_F(ListingCommandTest, HandsTheInterpreterItsTwoArgumentsAndWaitsForIt) {
  // The interpreter's work must be done when the call returns, and its status does not count.
  RunListingCommand(
      Script("interpreter.sh", "sleep 0.1; printf '%s|%s' \"$1\" \"$2\" > PELTOX.WRK; exit 3\n"),
      NothingToDo);
  EXPECT_EQ(dir_.Read("PELTOX.WRK"), "/C|DIR *.* > PELTOX.WRK");
}

TEST_F(ListingCommandTest, TheInterpreterCannotReadTheDialoguesKeys) {
  RunListingCommand(Script("interpreter.sh", "cat > PELTOX.WRK\n"), NothingToDo);
  EXPECT_EQ(dir_.Read("PELTOX.WRK"), "");
}

// It starts as a program of its own would: SIGXFSZ, which this program ignores, in its default
// action, no signal blocked that this thread does not block, the leader of a process group.
TEST_F(ListingCommandTest, TheInterpreterStartsWithItsOwnSignalsInAGroupOfItsOwn) {
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // Bit 25 of the mask of ignored signals, counted from 1, is SIGXFSZ.
  RunListingCommand(Script("interpreter.sh",
                           "mask=$(sed -n 's/^SigIgn:\\t//p' /proc/self/status)\n"
                           "echo $(( (0x$mask >> 24) & 1 )) > PELTOX.WRK\n"
                           "grep '^SigBlk:' /proc/self/status >> PELTOX.WRK\n"
                           "read -r stat < /proc/$$/stat; set -- $stat\n"
                           "echo \"$1 $5\" >> PELTOX.WRK\n"),
                    NothingToDo);
  std::signal(SIGXFSZ, previous);
  std::ifstream told = Told("PELTOX.WRK");
  std::string xfsz_ignored, blocked, pid, group;
  std::getline(told, xfsz_ignored);
  std::getline(told, blocked);
  told >> pid >> group;
  EXPECT_EQ(xfsz_ignored, "0");
  EXPECT_EQ(blocked, StatusLine("thread-self", "SigBlk:"));
  EXPECT_EQ(group, pid);
}

struct StartCase {
  std::string name;
  std::string comspec;
  // "@" stands for the test's directory; nullopt for no PATH at all.
  std::optional<std::string> path;
  // Which copy of the interpreter ran, by the word it writes; "" when none of them did.
  std::string ran;
  // The system's refusal behind error 5; 0 when it was started.
  int refusal = 0;

  friend void PrintTo(const StartCase& start, std::ostream* out) { *out << start.name; }
};

class StartTest : public ListingCommandTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  StartTest() {
    // Copies of the interpreter in the current directory, in a directory for PATH, and one that
    // cannot be started; and an empty directory.
    for (const char* folder : {"bin", "locked", "empty"}) std::filesystem::create_directory(folder);
    Script("fakecomspec", "echo cwd > ran\n");
    Script("bin/fakecomspec", "echo bin > ran\n");
    dir_.Write("locked/fakecomspec", "#!/bin/sh\necho locked > ran\n");
  }

  static std::optional<std::string> WithDirectory(std::optional<std::string> text,
                                                  const std::string& directory) {
    if (!text) return text;
    for (std::size_t at; (at = text->find('@')) != std::string::npos;) {
      text->replace(at, 1, directory);
    }
    return text;
  }
};

TEST_P(StartTest, LooksForANameWithoutASlashInTheAbsoluteDirectoriesOfPathOnly) {
  const StartCase& start = GetParam();
  const std::optional<std::string> path = WithDirectory(start.path, dir_.path().string());
  const testing::ScopedEnvironment search_path("PATH", path ? path->c_str() : nullptr);
  const std::string comspec = *WithDirectory(start.comspec, dir_.path().string());
  try {
    RunListingCommand(comspec, NothingToDo);
    EXPECT_EQ(start.refusal, 0) << "started";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error_number(), ErrorNumber::kIllegalFunctionCall);
    ASSERT_TRUE(failure.refusal());
    EXPECT_EQ(failure.refusal()->error, start.refusal);
  }
  std::string ran;
  Told("ran") >> ran;
  EXPECT_EQ(ran, start.ran);
}

INSTANTIATE_TEST_SUITE_P(
    Interpreters, StartTest,
    ::testing::Values(
        StartCase{"FoundInAPathDirectory", "fakecomspec", "@/bin", "bin"},
        StartCase{"FoundInALaterOne", "fakecomspec", "/nonexistent:@/empty:@/bin", "bin"},
        StartCase{"FoundPastOneThatCannotBeStarted", "fakecomspec", "@/locked:@/bin", "bin"},
        StartCase{"OnlyOneThatCannotBeStarted", "fakecomspec", "@/locked", "", EACCES},
        StartCase{"NotInTheCurrentDirectory", "fakecomspec", "/usr/bin:/bin", "", ENOENT},
        StartCase{"NotThroughAnEmptyEntry", "fakecomspec", "/usr/bin::/bin", "", ENOENT},
        StartCase{"NotThroughAnEmptyLastEntry", "fakecomspec", "/usr/bin:", "", ENOENT},
        StartCase{"NotThroughAnEmptyPath", "fakecomspec", "", "", ENOENT},
        StartCase{"NotThroughADot", "fakecomspec", ".:/usr/bin", "", ENOENT},
        StartCase{"NotThroughARelativeEntry", "fakecomspec", "bin", "", ENOENT},
        StartCase{"NotInTheCurrentDirectoryWithoutPath", "fakecomspec", std::nullopt, "", ENOENT},
        StartCase{"InTheSystemDirectoriesWithoutPath", "true", std::nullopt, ""},
        StartCase{"AnEmptyName", "", "@/bin", "", ENOENT},
        StartCase{"ARelativeNameWithASlashAsItIs", "./fakecomspec", "@/bin", "cwd"},
        StartCase{"ARelativeNameWithADirectoryAsItIs", "bin/fakecomspec", "/usr/bin", "bin"},
        StartCase{"AMissingFile", "/nonexistent", "@/bin", "", ENOENT},
        StartCase{"ADirectory", "@", "@/bin", "", EACCES},
        StartCase{"AFileThatIsNotExecutable", "@/locked/fakecomspec", "@/bin", "", EACCES}),
    testing::CaseName{});

// Starts a child that never ends, tells both process ids in one file that appears whole, and
// waits a minute, as good as for ever here: a wait that never asks in fails the test then instead
// of hanging it.
constexpr const char* kNeverEnding =
    "sleep 100000 &\n"
    "echo $$ $! > pids.part\n"
    "mv pids.part pids\n"
    "sleep 60\n";

TEST_F(ListingCommandTest, WhatTheWaitThrowsEndsTheInterpretersGroupAndGoesOn) {
  const std::string interpreter = Script("interpreter.sh", kNeverEnding);
  pid_t interpreter_pid = 0;
  pid_t child_pid = 0;
  const Clock::time_point told_by = Clock::now() + kPatience;
  const auto break_once_told = [&] {
    if (Told("pids") >> interpreter_pid >> child_pid) {
      EXPECT_EQ(::getpgid(child_pid), interpreter_pid);
      throw screen::BreakRequested();
    }
    if (Clock::now() > told_by) throw screen::BreakRequested();
  };
  EXPECT_THROW(RunListingCommand(interpreter, break_once_told), screen::BreakRequested);
  ASSERT_GT(child_pid, 0) << "the interpreter never told its process ids";
  // Reaped, not left a zombie.
  EXPECT_EQ(::waitpid(interpreter_pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The child was killed with it, whoever reaps it.
  const Clock::time_point gone_by = Clock::now() + kPatience;
  while (IsRunning(child_pid) && Clock::now() < gone_by) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (IsRunning(child_pid)) {
    ADD_FAILURE() << "the interpreter's child runs on";
    ::kill(child_pid, SIGKILL);
  }
}

volatile std::sig_atomic_t g_noted = 0;

void Note(int signal_number) { g_noted = signal_number; }

struct SignalCase {
  std::string name;
  int signal_number;
  // As nohup leaves it; otherwise this program has a handler of its own for it.
  bool ignored;

  friend void PrintTo(const SignalCase& signal, std::ostream* out) { *out << signal.name; }
};

class SignalTest : public ListingCommandTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  SignalTest() {
    struct sigaction action {};
    action.sa_handler = GetParam().ignored ? SIG_IGN : Note;
    sigemptyset(&action.sa_mask);
    sigaction(GetParam().signal_number, &action, &previous_);
    g_noted = 0;
  }
  ~SignalTest() override { sigaction(GetParam().signal_number, &previous_, nullptr); }

  struct sigaction previous_ {};
};

// A signal that comes while the interpreter runs kills its group, then goes on to the handler
// the program had for it, which is the program's again afterwards. An ignored one stays ignored.
TEST_P(SignalTest, KillsTheInterpreterAndThenTakesItsCourse) {
  const int signal_number = GetParam().signal_number;
  // Gives up waiting for the word to go after ten seconds or so: a wait that never asks in fails
  // the test then instead of hanging it.
  const std::string interpreter =
      Script("interpreter.sh",
             "echo started > started\n"
             "for round in $(seq 1000); do [ -e go ] && break; sleep 0.01; done\n"
             "echo finished > finished\n");
  RunListingCommand(interpreter, [&] {
    if (!dir_.Exists("started") || dir_.Exists("go")) return;
    ::raise(signal_number);
    dir_.Write("go", "");
  });
  EXPECT_EQ(dir_.Exists("finished"), GetParam().ignored);
  EXPECT_EQ(g_noted, GetParam().ignored ? 0 : signal_number);
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  EXPECT_EQ(now.sa_handler, GetParam().ignored ? SIG_IGN : Note);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SignalCase{"Sigint", SIGINT, false},
                                           SignalCase{"Sigterm", SIGTERM, false},
                                           SignalCase{"Sighup", SIGHUP, false},
                                           SignalCase{"Sigquit", SIGQUIT, false},
                                           SignalCase{"IgnoredSigint", SIGINT, true},
                                           SignalCase{"IgnoredSighup", SIGHUP, true}),
                         testing::CaseName{});

}  // namespace
}  // namespace zormel::run
