#pragma once

#include <signal.h>

#include <system_error>
#include <thread>
#include <utility>

namespace zormel::files {

// A thread that does a file's reading ahead or writing back. Signals are the main thread's
// business (Ctrl+C, giving the terminal back): the helper starts with all of them blocked and
// keeps them so. A helper that cannot start (no memory for its stack, or the user's limit of
// processes reached) throws std::system_error; a helper only ever saves time, so its users go on
// without it.
template <typename Work>
std::thread HelperThread(Work&& work) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread helper;
  try {
    helper = std::thread(std::forward<Work>(work));
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return helper;
}

}  // namespace zormel::files
