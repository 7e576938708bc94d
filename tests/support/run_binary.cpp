/*
 * Starts the built binary as a child process with its outputs on pipes, gathers what it prints,
 * then reaps it and folds its wait status into a single exit code. Reading comes before waiting,
 * so the child can finish writing.
 */
#include "support/run_binary.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

extern char** environ;

namespace zormel::testing {
namespace {

// Takes over the descriptor and closes it. A read error ends the loop just as end of file does,
// leaving the bytes gathered so far.
std::string ReadAll(int fd) {
  std::string all;
  std::array<char, 4096> chunk;
  ssize_t count;
  while ((count = ::read(fd, chunk.data(), chunk.size())) > 0) {
    all.append(chunk.data(), static_cast<std::size_t>(count));
  }
  ::close(fd);
  return all;
}

}  // namespace

ProcessResult RunZormel(const std::vector<std::string>& arguments,
                        const Redirections& redirections) {
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, redirections.standard_input.c_str(), O_RDONLY, 0);
  if (redirections.standard_output.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, redirections.standard_output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);

  std::vector<char*> argv = {const_cast<char*>(ZORMEL_BINARY)};
  // These pointers borrow from `arguments`, which outlives the call; the list must end in a null.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, ZORMEL_BINARY, &actions, nullptr, argv.data(), environ);
  // The parent must give up its own write ends, or the reads below would never see end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " ZORMEL_BINARY);

  ProcessResult result;
  // Small outputs: the pipes cannot fill up while the other is read.
  result.out = ReadAll(out_pipe[0]);
  result.err = ReadAll(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by a signal becomes 128 plus its number, as in shells: signal 11 gives 139.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace zormel::testing
